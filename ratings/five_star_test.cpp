// Tests of the five-star count on exact decimals, its two ways of counting
// (128-bit integers within a bound, integers of any length) held against each
// other, and its line.
#include "ratings/five_star.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "ratings/five_star_paths.h"
#include "ratings/random_decimal.h"
#include "text/text.h"

namespace dsr {
namespace {

constexpr std::optional<std::int64_t> kUnreachable = std::nullopt;

TEST(ReadExactDecimal, ReadsEveryDigitWithTheNumberGrammar) {
  const struct {
    const char* text;
    ExactDecimal value;
  } cases[] = {
      {"4.99", {false, "499", -2}},
      {"  +4.990000", {false, "499", -2}},
      {"-0012.50x", {true, "125", -1}},
      {"1000", {false, "1", 3}},
      {".5", {false, "5", -1}},
      {"5.", {false, "5", 0}},
      {"4.9e1", {false, "49", 0}},
      {"48D-1", {false, "48", -1}},
      {"7e", {false, "7", 0}},    // an exponent letter without digits ends the number
      {"7e+x", {false, "7", 0}},  // likewise with a sign
      {"４．８", {false, "48", -1}},
      {"4.99999999999999999999", {false, "499999999999999999999", -20}},
      {"", {}},
      {"abc", {}},
      {"-0.000", {}},  // zero is never negative
      {".", {}},
      {"-", {}},
      {"\t\r\n 3", {false, "3", 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadExactDecimal(c.text), c.value) << c.text;
  }
  // The exponent's digits stop adding at the cap of ParseNumber.
  EXPECT_EQ(ReadExactDecimal("1e99999999999999999999999").exponent,
            ReadExactDecimal("1e99999999999999").exponent);
}

struct Row {
  const char* s;
  const char* c;
  const char* e;
  std::optional<std::int64_t> n;
};

TEST(FiveStarsNeeded, LeastCountThatReachesTheTarget) {
  const Row rows[] = {
      {"4.7", "100", "4.8", 50},  // (470 + 250) / 150 = 4.8 exactly
      {"4.8", "1000", "4.99", 19000},
      {"4.8", "1234", "4.99", 23446},
      {"4.95", "12345", "4.99", 49380},
      {"4.82322", "1234", "4.99", 20581},  // 20580 leave it at 4.98999…
      {"4.8", "1000", "4.7", 0},
      {"4.99", "100", "4.99", 0},
      {"4", "3000000000", "4.5", 3000000000},
      {"4.9", "100", "4.9e1", kUnreachable},
      {"0", "0", "4.99", 1},
      {"4.8", "1000", "4.9", 1000},
      {"4.1", "100", "4.8", 350},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(FiveStarsNeeded(r.s, r.c, r.e), r.n) << r.s << ", " << r.c << ", " << r.e;
  }
}

TEST(FiveStarsNeeded, TargetsAndTextsOutsideTheUsualRange) {
  const Row rows[] = {
      // Nothing to reach: an expected value of 0 or below, or no number.
      {"4.8", "1000", "0", 0},
      {"4.8", "1000", "abc", 0},
      {"4.8", "1000", "-3", 0},
      {"4.8", "1000", "", 0},
      // 5 and above cannot be reached from below.
      {"4.8", "1000", "5", kUnreachable},
      {"4.8", "1000", "4.99999999999999999999", kUnreachable},
      {"4.8", "0", "5", kUnreachable},
      {"6", "1000", "5.5", 0},  // a score above 5 already reaches it
      {"5", "1000", "5", 0},
      {"7", "10", "8", kUnreachable},
      // No raters: one rating of 5, whatever the score text says.
      {"", "", "4.99", 1},
      {"4.8", "0", "4.5", 1},
      {"4.8", "0.000", "0.0001", 1},
      // A rater count below 0 cannot be answered.
      {"4.8", "-10", "4.9", kUnreachable},
      // Counts beyond 64 bits.
      {"4.8", "1000", "4.9999999999999999", 1999999999999999000},
      {"4.8", "1000", "4.99999999999999999", kUnreachable},
      {"0", "1e300", "4.99", kUnreachable},
      {"-1e400", "1", "4.99", kUnreachable},
      // Just inside 64 bits: C·(E − S)/(5 − E) = 9223372036854775807 exactly.
      {"4", "9223372036854775807", "4.5", 9223372036854775807},
      {"4", "9223372036854775808", "4.5", kUnreachable},
      // Exponents far apart are settled exactly: 10^-400 · (4 + 10^400) = 1 + 4·10^-400.
      {"-1e400", "1e-400", "4", 2},
      {"0", "1", "1e-99999999999", 1},
      {"4.8", "1000", "4.8000000000000000000000000000000000001", 1},
      // Full-width digits and point, white space, a rater count with a comma
      // (read up to the comma), a fractional count.
      {"４．８", "１０００", "４．９９", 19000},
      {" 4.8", "\t1000 ", " 4.99", 19000},
      {"4.8", "1,234", "4.99", 19},
      {"4.8", "2.5", "4.9", 3},  // 2.5 · 0.1 / 0.1 = 2.5, so 3
  };
  for (const Row& r : rows) {
    EXPECT_EQ(FiveStarsNeeded(r.s, r.c, r.e), r.n) << r.s << ", " << r.c << ", " << r.e;
  }
}

TEST(FiveStarsNeeded, HundredsOfDigitsGiveTheSameAsTheirShortForm) {
  const std::string zeros(300, '0');
  const std::string nines(300, '9');
  EXPECT_EQ(FiveStarsNeeded("4.8" + zeros, "1000." + zeros, "4.99" + zeros + "e0"), 19000);
  EXPECT_EQ(FiveStarsNeeded("0." + zeros + "48e" + std::to_string(zeros.size() + 1),
                            "1" + zeros + "e-297", "499" + zeros + "e-302"),
            19000);
  // 4.8 plus a tail of 300 nines: the shortfall is below one rating.
  EXPECT_EQ(FiveStarsNeeded("4.7" + nines, "100", "4.8"), 1);
  EXPECT_EQ(FiveStarsNeeded("4.8", "1000", "4." + nines), kUnreachable);
  EXPECT_EQ(FiveStarsNeeded(nines, nines, nines), 0);
}

// With C raters averaging s/10^6, whether n ratings of 5 give an average of
// at least e/10^6: s·C + 5·10^6·n >= e·(C + n), all integers.
bool Reaches(__int128 s, __int128 c, __int128 e, __int128 n) {
  return s * c + 5000000 * n >= e * (c + n);
}

TEST(FiveStarsNeeded, AgreesWithTheDefinitionOnRandomTexts) {
  std::mt19937_64 rng(20261211);
  for (int i = 0; i < 5000; ++i) {
    const RandomDecimal s = MakeDecimal(rng, 0, 5);
    const RandomDecimal e = MakeDecimal(rng, 0, 5);
    const std::int64_t c = static_cast<std::int64_t>(rng() % 1000000001);
    SCOPED_TRACE(s.text + ", " + std::to_string(c) + ", " + e.text);
    const std::optional<std::int64_t> n = FiveStarsNeeded(s.text, std::to_string(c), e.text);
    const ExactDecimal sd = ReadExactDecimal(s.text);
    const ExactDecimal cd = ReadExactDecimal(std::to_string(c));
    const ExactDecimal ed = ReadExactDecimal(e.text);
    ASSERT_TRUE(FitsFixedWidth(sd, cd, ed));
    EXPECT_EQ(FiveStarsNeededFixedWidth(sd, cd, ed), n);
    EXPECT_EQ(FiveStarsNeededBig(sd, cd, ed), n);
    if (e.millionths == 0) {
      EXPECT_EQ(n, 0);
    } else if (c == 0) {
      EXPECT_EQ(n, e.millionths < 5000000 ? std::optional<std::int64_t>(1) : kUnreachable);
    } else if (e.millionths >= 5000000 && s.millionths < e.millionths) {
      EXPECT_EQ(n, kUnreachable);
    } else {
      ASSERT_TRUE(n.has_value());
      EXPECT_TRUE(Reaches(s.millionths, c, e.millionths, *n));
      if (*n > 0) {
        EXPECT_FALSE(Reaches(s.millionths, c, e.millionths, *n - 1));
      }
    }
  }
}

// Both ways of counting on the same texts, which must lie on the given side
// of the 128-bit bound; the count is the expected one.
struct PathRow {
  const char* s;
  const char* c;
  const char* e;
  bool fits;
  std::optional<std::int64_t> n;
};

void CheckBothPaths(const PathRow& r) {
  SCOPED_TRACE(std::string(r.s) + ", " + r.c + ", " + r.e);
  const ExactDecimal s = ReadExactDecimal(r.s);
  const ExactDecimal c = ReadExactDecimal(r.c);
  const ExactDecimal e = ReadExactDecimal(r.e);
  EXPECT_EQ(FitsFixedWidth(s, c, e), r.fits);
  EXPECT_EQ(FiveStarsNeeded(r.s, r.c, r.e), r.n);
  EXPECT_EQ(FiveStarsNeededBig(s, c, e), r.n);
  if (r.fits) {
    EXPECT_EQ(FiveStarsNeededFixedWidth(s, c, e), r.n);
  }
}

TEST(FiveStarsNeeded, BothSidesOfTheFixedWidthBound) {
  const PathRow rows[] = {
      // Scaled by one power of ten, every value must stay below 10^18.
      {"3", "999999999999999999", "4", true, 999999999999999999},
      {"3", "1000000000000000000", "4", false, 1000000000000000000},
      {"3", "1e17", "4", true, 100000000000000000},
      {"3", "1e18", "4", false, 1000000000000000000},
      {"4.8", "1", "4.99000000000000001", true, 20},  // the rater count scaled by 10^17
      {"4.8", "1", "4.990000000000000001", false, 20},
      // The power may reach 10^18, not 10^19.
      {"0", "0.1", "0.000000000000000001", true, 1},
      {"0", "0.01", "0.0000000000000000001", false, 1},
      // The largest count, 2^63 − 1 = 60247241209 · 153092023, and one past it.
      {"-153092019", "60247241209", "4", true, 9223372036854775807},
      {"-153092020", "60247241209", "4", true, kUnreachable},
      {"-999999999999999999", "999999999999999999", "4", true, kUnreachable},
      {"-999999999999999999", "999999999999999999", "4.5", false, kUnreachable},
  };
  for (const PathRow& r : rows) CheckBothPaths(r);
}

// A random text of 1 to 20 digits with its point anywhere, negative one time in
// eight: many of them lie just inside or just outside the 128-bit bound.
std::string MakeWideText(std::mt19937_64& rng) {
  const int length = 1 + static_cast<int>(rng() % 20);
  const int point = static_cast<int>(rng() % (length + 1));
  std::string text = rng() % 8 == 0 ? "-" : "";
  for (int i = 0; i <= length; ++i) {
    if (i == point) text += '.';
    if (i < length) text += static_cast<char>('0' + rng() % 10);
  }
  return text;
}

TEST(FiveStarsNeeded, BothWaysAgreeOnRandomWideTexts) {
  std::mt19937_64 rng(20261213);
  int fits = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::string texts[] = {MakeWideText(rng), MakeWideText(rng), MakeWideText(rng)};
    SCOPED_TRACE(texts[0] + ", " + texts[1] + ", " + texts[2]);
    const ExactDecimal s = ReadExactDecimal(texts[0]);
    const ExactDecimal c = ReadExactDecimal(texts[1]);
    const ExactDecimal e = ReadExactDecimal(texts[2]);
    const std::optional<std::int64_t> big = FiveStarsNeededBig(s, c, e);
    EXPECT_EQ(FiveStarsNeeded(texts[0], texts[1], texts[2]), big);
    if (FitsFixedWidth(s, c, e)) {
      ++fits;
      EXPECT_EQ(FiveStarsNeededFixedWidth(s, c, e), big);
    }
  }
  // Both sides of the bound are reached.
  EXPECT_GT(fits, 300);
  EXPECT_LT(fits, 2700);
}

TEST(FormatNeededLine, Table) {
  EXPECT_EQ(FormatNeededLine(1000), "所需5分单数：1000");
  EXPECT_EQ(FormatNeededLine(0), "所需5分单数：0");
  EXPECT_EQ(FormatNeededLine(3000000000), "所需5分单数：3000000000");
  EXPECT_EQ(FormatNeededLine(9223372036854775807), "所需5分单数：9223372036854775807");
  EXPECT_EQ(FormatNeededLine(kUnreachable), "所需5分单数：无法达到");
}

}  // namespace
}  // namespace dsr
