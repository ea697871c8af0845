// Tests of the window row of each rating.
#include "ratings/rows.h"

#include <gtest/gtest.h>

#include "text/text.h"

namespace dsr {
namespace {

TEST(DsrWindowRows, CaptionIsTheMarkerAndDsrCurrentValue) {
  for (std::size_t i = 0; i < kDsrWindowRows.size(); ++i) {
    EXPECT_EQ(kDsrWindowRows[i].nameCaption, Join({kDsrDimensions[i].marker, "DSR当前值："}));
  }
}

}  // namespace
}  // namespace dsr
