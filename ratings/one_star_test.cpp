// Tests of the one-star count on exact decimals, and its line.
#include "ratings/one_star.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "ratings/random_decimal.h"

namespace dsr {
namespace {

// The expected answer: a count, or kNone / kUnlimited.
constexpr std::int64_t kNone = -1;
constexpr std::int64_t kUnlimited = -2;

std::int64_t Answer(const OneStarAllowance& a) {
  if (a.count) return *a.count;
  return a.unlimited ? kUnlimited : kNone;
}

TEST(OneStarsAllowed, LargestCountThatKeepsTheFloor) {
  const struct {
    const char* s;
    const char* c;
    const char* f;
    std::int64_t k;
  } rows[] = {
      {"4.8", "1000", "4.7", 27},     // (4800 + 27) / 1027 = 4.7000…, 28 goes below
      {"4.9", "100", "4.8", 2},       // (490 + 2) / 102 = 4.8235…; 3 gives 4.7961…
      {"4.8", "1000", "4", 266},      // 800 / 3 = 266.67
      {"5", "4", "3", 4},             // (20 + 4) / 8 = 3 exactly: the floor itself keeps
      {"4.8", "1000", "4.8", 0},      // at the floor: not one more
      {"4.8", "1000", "4.9", kNone},  // already below: none keeps it
      {"4.79999", "1000", "4.8", kNone},
      {"4.8", "0", "4.5", 0},        // no raters: any one-star rating gives 1
      {"4.8", "-10", "4.5", kNone},  // a rater count that cannot be
      {"4.8", "1000", "1", kUnlimited},
      {"0.5", "1000", "1", kNone},
      {"4.8", "1000", "0.5", kUnlimited},
      {"4.8", "1000", "abc", kUnlimited},  // a floor without a number reads as 0
      // Huge rater counts: exact, and beyond 64 bits no limit.
      {"5", "2305843009213693951", "3", 2305843009213693951},    // C·2 / 2
      {"4", "9223372036854775807", "2.5", 9223372036854775807},  // C·1.5 / 1.5
      {"4", "9223372036854775808", "2.5", kUnlimited},
      {"4.8", "1e300", "4.7", kUnlimited},
      // Full-width digits and point read as their ASCII forms.
      {"４．８", "１０００", "４．７", 27},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(Answer(OneStarsAllowed(r.s, r.c, r.f)), r.k) << r.s << ", " << r.c << ", " << r.f;
  }
}

// With C raters averaging s/10^6, whether k ratings of 1 keep an average of
// at least f/10^6: s·C + 10^6·k >= f·(C + k), all integers.
bool Keeps(__int128 s, __int128 c, __int128 f, __int128 k) {
  return s * c + 1000000 * k >= f * (c + k);
}

TEST(OneStarsAllowed, AgreesWithTheDefinitionOnRandomTexts) {
  std::mt19937_64 rng(20261213);
  for (int i = 0; i < 5000; ++i) {
    const RandomDecimal s = MakeDecimal(rng, 0, 5);
    const RandomDecimal f = MakeDecimal(rng, 1, 4);  // the floors the command line takes
    const std::int64_t c = static_cast<std::int64_t>(rng() % (i % 2 ? 1000000001 : 1001));
    SCOPED_TRACE(s.text + ", " + std::to_string(c) + ", " + f.text);
    const OneStarAllowance a = OneStarsAllowed(s.text, std::to_string(c), f.text);
    if (f.millionths == 1000000 && (s.millionths >= 1000000 || c == 0)) {
      EXPECT_TRUE(a.unlimited);
    } else if (!Keeps(s.millionths, c, f.millionths, 0)) {
      EXPECT_EQ(Answer(a), kNone);
    } else {
      ASSERT_TRUE(a.count.has_value());
      EXPECT_TRUE(Keeps(s.millionths, c, f.millionths, *a.count));
      EXPECT_FALSE(Keeps(s.millionths, c, f.millionths, *a.count + 1));
    }
  }
}

TEST(AllowedCountOf, CountOrReasonAndTheLine) {
  const struct {
    std::string_view score, raterCount, floor;
    std::optional<std::int64_t> count;
    std::string_view reason, line;
  } cases[] = {
      {"4.8", "1000", "4.7", 27, "", "可承受1分单数：27"},
      {"4.8", "1000", "4.8", 0, "", "可承受1分单数：0"},
      {"4.8", "1000", "4.9", std::nullopt, "无法达到", "可承受1分单数：无法达到"},
      {"4.8", "1000", "1", std::nullopt, "无上限", "可承受1分单数：无上限"},
      {"", "1000", "4.7", std::nullopt, "无数据", "可承受1分单数：无数据"},
      {"4.8", "", "4.7", std::nullopt, "无数据", "可承受1分单数：无数据"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.score << " " << c.raterCount << " " << c.floor);
    const AllowedCount a = AllowedCountOf(c.score, c.raterCount, c.floor);
    EXPECT_EQ(a.count, c.count);
    EXPECT_EQ(a.reason, c.reason);
    EXPECT_EQ(a.line, c.line);
  }
}

}  // namespace
}  // namespace dsr
