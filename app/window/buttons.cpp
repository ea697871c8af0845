// The buttons' handlers: the seller query, the five-star calculation and the
// maker's forum.
#include "app/window/buttons.h"

#include "ratings/calculate.h"
#include "ratings/query.h"
#include "ui/open_maker_site.h"

namespace dsr {

const std::array<ButtonAction, 3> kButtonActions = {{
    {Control::按钮1, QuerySellerRatings, true},
    {Control::按钮2, ComputeFiveStarNeeds, false},
    {Control::按钮3, OpenMakerSite, false},
}};

const ButtonAction* ActionOf(Control button) {
  for (const ButtonAction& action : kButtonActions) {
    if (action.button == button) return &action;
  }
  return nullptr;
}

}  // namespace dsr
