// A run's alert message: its text for the chat robots, split to fit each
// robot's size limit, the request body of each robot's form, and the plain
// receiver's JSON object.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "history/alert.h"
#include "notify/receiver.h"

namespace dsr {

struct Notice {
  std::string time;  // the run's time, "YYYY-MM-DDTHH:MM:SSZ"
  std::vector<Alert> alerts;
  bool test = false;  // the test message of notify-test instead of alerts
};

// The message's text, UTF-8: the title line "店铺评分提醒 YYYY-MM-DD HH:MM:SS
// UTC", then the alert lines (as standard error shows them) or the test
// line. A text longer than `maxBytes` is split between lines (a line longer
// than a part, between characters) into parts of at most `maxBytes` each,
// in order, whose title lines end " (1/3)", " (2/3)", ...
std::vector<std::string> NoticeTexts(const Notice& notice, std::size_t maxBytes);

// The most bytes of text one message of `form` carries: WeCom's 2,048 bytes
// of content; for DingTalk and Feishu their 20 KB request, less the room
// that escaping and the rest of the body may take; no limit for a plain
// receiver, which takes one object.
std::size_t TextLimit(ReceiverForm form);

// The robot's request body for one text, as its documentation gives it.
// Feishu's carries `timestamp` and `sign` when a signature is given.
std::string RobotBody(ReceiverForm form, std::string_view text, std::string_view timestamp = {},
                      std::string_view sign = {});

// The plain receiver's body: {"title": ..., "time": ..., "alerts": [{"account",
// "rating", "kind", "before", "after"}, ...]}, "test": true for a test.
std::string PlainBody(const Notice& notice);

}  // namespace dsr
