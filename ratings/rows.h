// The window row of each rating: the caption before its result line and the
// controls that the query and the calculation read and write for it.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "ratings/dsr.h"
#include "ui/controls.h"

namespace dsr {

// What binds a rating to the controls of its row.
struct DsrWindowRow {
  DsrDimension dimension;
  // Start text of the row's name label; it begins with the rating's marker.
  std::string_view nameCaption;
  Control resultLabel;
  Control expectedBox;
  Control neededLabel;
};

// One row per rating, in the order of `kDsrDimensions`.
inline constexpr std::array<DsrWindowRow, kDsrDimensions.size()> kDsrWindowRows{{
    {DsrDimension::Description, InfoOf(Control::标签2).startText, Control::标签5, Control::编辑框2,
     Control::标签11},
    {DsrDimension::Service, InfoOf(Control::标签3).startText, Control::标签6, Control::编辑框3,
     Control::标签12},
    {DsrDimension::Shipping, InfoOf(Control::标签4).startText, Control::标签7, Control::编辑框4,
     Control::标签13},
}};

static_assert(
    [] {
      for (std::size_t i = 0; i < kDsrWindowRows.size(); ++i) {
        if (kDsrWindowRows[i].dimension != kDsrDimensions[i].dimension) return false;
        if (!kDsrWindowRows[i].nameCaption.starts_with(kDsrDimensions[i].marker)) return false;
      }
      return true;
    }(),
    "each window row follows its rating in kDsrDimensions, its caption its marker");

}  // namespace dsr
