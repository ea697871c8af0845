// OpenMakerSite: one call of OpenAddress with the forum's home page.
#include "ui/open_maker_site.h"

#include <string>

#include "ui/addresses.h"
#include "ui/window_ops.h"

namespace dsr {

void OpenMakerSite() {
  if (kMakerForumHost.empty()) return;  // no forum: 按钮3 is never shown
  OpenAddress("http://" + std::string(kMakerForumHost));
}

}  // namespace dsr
