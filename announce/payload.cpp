// Reading and writing the announcement's payload.
#include "announce/payload.h"

#include "text/between.h"
#include "text/digits.h"

namespace dsr {
namespace {

void AppendEntry(Text& record, std::string_view key, std::string_view value) {
  if (value.empty()) return;
  record.append(key);
  record.append(value);
  record += '&';
}

}  // namespace

bool operator==(const AnnouncementRecord& a, const AnnouncementRecord& b) {
  return a.status == b.status && a.notice == b.notice && a.adEnabled == b.adEnabled &&
         a.adContent == b.adContent && a.adAddress == b.adAddress;
}

AnnouncementRecord ReadAnnouncement(std::string_view page) {
  const Text payload = TextBetween(page, kAnnouncementMarker, kAnnouncementMarker);
  const Text record = HexTextToText(payload);
  AnnouncementRecord r;
  r.status = TextBetween(record, kStatusKey, "&");
  r.notice = TextBetween(record, kNoticeKey, "&");
  r.adEnabled = TextBetween(record, kAdEnabledKey, "&");
  r.adContent = TextBetween(record, kAdContentKey, "&");
  r.adAddress = TextBetween(record, kAdAddressKey, "&");
  return r;
}

Text EncodeAnnouncementPayload(const AnnouncementRecord& record) {
  Text entries;
  AppendEntry(entries, kStatusKey, record.status);
  AppendEntry(entries, kNoticeKey, record.notice);
  AppendEntry(entries, kAdEnabledKey, record.adEnabled);
  AppendEntry(entries, kAdContentKey, record.adContent);
  AppendEntry(entries, kAdAddressKey, record.adAddress);
  Text payload = TextToHexText(entries);
  // Whatever the reader would get wrong (a "&" or a later key inside a value,
  // a half character before "&", the marker inside the digits, a zero byte)
  // shows as a record that does not come back.
  const Text page = Join({kAnnouncementMarker, payload, kAnnouncementMarker});
  if (!(ReadAnnouncement(page) == record)) return Text();
  return payload;
}

}  // namespace dsr
