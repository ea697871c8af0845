// OpenMakerSite: one call of OpenAddress with the forum's home page.
#include "app/window/open_maker_site.h"

#include <string>

#include "app/window/addresses.h"
#include "app/window/window_ops.h"

namespace dsr {

void OpenMakerSite() {
  if (kMakerForumHost.empty()) return;  // no forum: 按钮3 is never shown
  OpenAddress("http://" + std::string(kMakerForumHost));
}

}  // namespace dsr
