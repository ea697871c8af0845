// The alerts: the changes between an account's kept reading and
// its new one that a seller must act on.
#pragma once

#include <string>
#include <vector>

#include "history/reading.h"

namespace dsr {

// The alert lines of `latest` against `previous`, the same account's reading
// kept before it; UTF-8, each without its line end, in the order of the
// ratings:
//   - a score that fell ("<account> <rating> 评分下降：4.8 → 4.7"), the two
//     texts compared exactly as decimals, so "4.80" and "4.8" are the same;
//     a score that is not a decimal number is never compared;
//   - a comparison that turned from above to below the trade average, both
//     with a percentage ("... 转为低于同行业：高于同行业1.20% → 低于同行业0.50%");
//   - a rating that could not be read in either reading ("... 连续两次无法读取：
//     <this reading's failure line>"); one line for the account, without a
//     rating, when none of its ratings was read either time.
std::vector<std::string> AlertLines(const AccountResult& previous, const AccountResult& latest);

}  // namespace dsr
