// Sending a run's message to one receiver: each part signed (with a secret)
// and posted over verified HTTPS, with the retries a passing fault deserves.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "notify/message.h"
#include "notify/receiver.h"
#include "web/https_post.h"

namespace dsr {

struct NotifyIo {
  HttpsPost post;
  std::function<void(double seconds)> sleep;
  // Milliseconds since the epoch, for the signatures' timestamps.
  std::function<std::int64_t()> nowMilliseconds;
};

struct NotifyOptions {
  std::string secret;  // the robot's signing secret; empty: not signed
  std::string caFile;  // a private CA beside the system's (libcurl only)
};

// Sends `notice` to `receiver` (a robot's parts in order). A part that is
// refused, times out, gets a 5xx or a success field that is not 0 is tried
// twice more, after 1 s and then 4 s; a 4xx or any other failure is not.
// Returns an empty text once every part is delivered, else why the first
// part that was not failed (one line, without the address's credentials or
// the secret).
std::string Deliver(const Receiver& receiver, const Notice& notice, const NotifyOptions& options,
                    const NotifyIo& io);

// The address that one post goes to: DingTalk's with `timestamp` and `sign`
// added to its query when signed.
std::string SignedUrl(const Receiver& receiver, std::string_view timestamp, std::string_view sign);

// The signature of a robot that signs, at `milliseconds`: DingTalk's keys the
// secret over "<milliseconds>\n<secret>"; Feishu's keys "<seconds>\n<secret>"
// over nothing. The timestamp goes beside it as the robot wants it.
struct Signature {
  std::string timestamp;
  std::string sign;  // base64, not escaped
};
Signature SignFor(ReceiverForm form, std::string_view secret, std::int64_t milliseconds);

}  // namespace dsr
