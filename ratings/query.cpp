// The seller query and the readings it keeps for the calculation.
#include "ratings/query.h"

#include <array>

#include "ratings/rows.h"
#include "ui/controls.h"
#include "ui/window_ops.h"

namespace dsr {

SessionReadings& CurrentSessionReadings() {
  // Never destroyed: `ReleaseSessionValues` runs at exit, after the
  // destructors of objects made after it was registered.
  static SessionReadings* const readings = new SessionReadings();
  return *readings;
}

void ReleaseSessionValues() {
  for (Text* field : SessionFields(CurrentSessionReadings())) {
    if (!field->empty()) Text().swap(*field);  // frees its storage too
  }
}

void QuerySellerRatings() {
  const Text account = ReadEditText(Control::编辑框1);
  if (account.empty()) {
    ShowMessageBox("请先输入要查询的淘宝卖家帐号名称！");
    return;
  }
  // GBK has no form of some character typed: the query would ask for another
  // name, with "?" in its place.
  if (!EditTextIsGbk(Control::编辑框1)) {
    ShowMessageBox(kAccountOutsideGbkMessage);
    return;
  }
  const SellerQueryResult result = FetchSellerReadings(account);

  // From here on no window event runs: the readings and the lines are written
  // together, so a calculation never sees half of two queries.
  SessionReadings& session = CurrentSessionReadings();
  for (std::size_t i = 0; i < kDsrDimensions.size(); ++i) {
    const DsrDimension d = kDsrDimensions[i].dimension;
    RaterCountOf(session, d) = result.readings[i].raterCount;
    ScoreOf(session, d) = result.readings[i].score;
  }
  for (std::size_t i = 0; i < kDsrWindowRows.size(); ++i) {
    SetLabelCaption(kDsrWindowRows[i].resultLabel,
                    FormatResultLine(result.readings[i], result.failures[i]));
  }
  // The counts of an earlier seller no longer belong to these lines.
  for (const DsrWindowRow& row : kDsrWindowRows) SetLabelCaption(row.neededLabel, "");
}

}  // namespace dsr
