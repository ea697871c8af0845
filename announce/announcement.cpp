// Fetching and acting on the maker's start-up announcement.
#include "announce/announcement.h"

#include "announce/addresses.h"
#include "ui/controls.h"
#include "ui/window_ops.h"
#include "web/fetch.h"

namespace dsr {

std::optional<AnnouncementRecord> FetchAnnouncement(std::string_view address) {
  if (address.empty()) return std::nullopt;
  return ReadAnnouncement(FetchPageText(address));
}

std::string_view AnnouncementAddress() { return kAnnouncementAddress; }

void ActOnAnnouncement(const AnnouncementRecord& r) {
  if (!TextEquals(r.status, "0")) {
    ShowMessageBox(r.notice.empty() ? kAnnouncementUnreadable : std::string_view(r.notice));
    EndProgram();
  }
  if (TextEquals(r.adEnabled, "1")) {
    SetLabelVisible(Control::标签20, true);
    SetLabelCaption(Control::标签20, r.adContent);
  }
}

void CheckAnnouncement() {
  if (const auto record = FetchAnnouncement(kAnnouncementAddress)) ActOnAnnouncement(*record);
}

}  // namespace dsr
