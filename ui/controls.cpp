// The window's caption and the controls shown at start, from the maker's
// values of the build.
#include "ui/controls.h"

#include <string>

#include "ui/addresses.h"

namespace dsr {

Text CaptionOf(std::string_view forumHost, std::string_view contact) {
  std::string caption = "Kestrin Vrenlo出品";
  if (forumHost.empty() && contact.empty()) return caption;
  return Join({caption, "（", forumHost, ") →", contact});
}

Text WindowCaption() { return CaptionOf(kMakerForumHost, kMakerContact); }

bool HasMakerForum() { return !kMakerForumHost.empty(); }

bool ShownAtStart(Control c) {
  if (c == Control::按钮3 && !HasMakerForum()) return false;
  return InfoOf(c).shown;
}

}  // namespace dsr
