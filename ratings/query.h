// The seller query of 按钮1: its result lines in the window, and the readings
// kept for the five-star calculation.
#pragma once

#include <string_view>

#include "ratings/dsr.h"
#include "ratings/seller_query.h"
#include "text/text.h"

namespace dsr {

// The six texts kept from the last query that passed the empty-account test;
// all empty at start.
SessionReadings& CurrentSessionReadings();

// Releases each of the six texts that holds one (empties it and frees its
// storage), in field order. Registered to run once, at the end of the program.
void ReleaseSessionValues();

// Shown for an account name that GBK cannot hold: no Taobao account has it.
inline constexpr std::string_view kAccountOutsideGbkMessage =
    "帐号名称中有GBK编码无法表示的字符，淘宝网没有这样的帐号，请检查帐号名称！";

// Handler of 按钮1: reads the account name in 编辑框1 (an empty one, or one
// that GBK cannot hold, gives a message and nothing else), runs `FetchSellerReadings`, stores the
// three readings, writes their lines to 标签5, 标签6, 标签7 and empties the needed counts in
// 标签11, 标签12, 标签13.
void QuerySellerRatings();

}  // namespace dsr
