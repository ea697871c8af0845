// The alerts of a new reading against the kept one: which changes fire and
// which do not, and the lines they write.
#include "history/alert.h"

#include <gtest/gtest.h>

#include "ratings/query.h"
#include "text/gbk.h"

namespace dsr {
namespace {

// Literals here are GBK; the alert lines are UTF-8.
std::string U(std::string_view gbk) { return GbkToUtf8(gbk); }

// One rating as written in a case: its score, and "+1.20%" (above the
// trade), "-0.50%" (below) or "" (no percentage); a score of "!" is a rating
// that could not be read.
struct R {
  const char* score;
  const char* comparison;
};

AccountResult Account(std::array<R, 3> ratings) {
  AccountResult a;
  a.account = "vrenlo_shop";
  for (std::size_t i = 0; i < ratings.size(); ++i) {
    DsrReading& r = a.ratings[i].reading;
    const std::string_view comparison = ratings[i].comparison;
    if (std::string_view(ratings[i].score) == "!") {
      a.ratingFailures[i] = Text(kBlockNotFoundLine);
      if (a.failure.empty()) a.failure = a.ratingFailures[i];
      continue;
    }
    r.score = ratings[i].score;
    r.raterCount = "1234";
    if (!comparison.empty()) {
      r.direction = comparison[0] == '+' ? Direction::Higher : Direction::Lower;
      r.percentage = Text(comparison.substr(1));
    }
  }
  return a;
}

AccountResult NotFound() {
  AccountResult a;
  a.account = "vrenlo_shop";
  a.failure = Text(kSellerNotFoundLine);
  a.ratingFailures.fill(a.failure);
  return a;
}

TEST(AlertLines, FireOnlyForWhatASellerMustActOn) {
  const R kGood{"4.8", "+1.20%"};
  const struct Case {
    const char* what;
    AccountResult previous, latest;
    std::vector<std::string> lines;
    // Kept before `previous`, newest first.
    std::vector<AccountResult> earlier = {};
  } cases[] = {
      {"nothing changed", Account({kGood, kGood, kGood}), Account({kGood, kGood, kGood}), {}},
      {"a score fell",
       Account({kGood, kGood, kGood}),
       Account({kGood, kGood, R{"4.7", "+1.20%"}}),
       {U("vrenlo_shop 卖家发货的速度 评分下降：4.8 → 4.7")}},
      {"a score rose",
       Account({R{"4.7", "+1.20%"}, kGood, kGood}),
       Account({kGood, kGood, kGood}),
       {}},
      {"the same score written differently",
       Account({R{"4.80", "+1.20%"}, kGood, R{"5", ""}}),
       Account({kGood, R{"4.800", "+1.20%"}, R{"5.0", ""}}),
       {}},
      {"a fall that a double would not see",
       Account({R{"4.8000000000000000001", "+1.20%"}, kGood, kGood}),
       Account({kGood, kGood, kGood}),
       {U("vrenlo_shop 宝贝与描述相符 评分下降：4.8000000000000000001 → 4.8")}},
      {"a score that is not a number is not compared",
       Account({R{"4.8", ""}, kGood, kGood}),
       Account({R{"--", ""}, kGood, kGood}),
       {}},
      {"above the trade turned below",
       Account({kGood, kGood, kGood}),
       Account({kGood, R{"4.8", "-0.50%"}, kGood}),
       {U("vrenlo_shop 卖家的服务态度 转为低于同行业：高于同行业1.20% → 低于同行业0.50%")}},
      {"below turned above",
       Account({kGood, R{"4.8", "-0.50%"}, kGood}),
       Account({kGood, kGood, kGood}),
       {}},
      {"above turned level, level turned below",
       Account({R{"4.8", "+1.20%"}, R{"4.8", ""}, kGood}),
       Account({R{"4.8", ""}, R{"4.8", "-0.50%"}, kGood}),
       {}},
      {"a fall and a turn below on one rating",
       Account({kGood, kGood, kGood}),
       Account({R{"4.79", "-0.01%"}, kGood, kGood}),
       {U("vrenlo_shop 宝贝与描述相符 评分下降：4.8 → 4.79"),
        U("vrenlo_shop 宝贝与描述相符 转为低于同行业：高于同行业1.20% → 低于同行业0.01%")}},
      {"a rating not read twice in a row",
       Account({kGood, R{"!", ""}, kGood}),
       Account({R{"4.7", "+1.20%"}, R{"!", ""}, kGood}),
       {U("vrenlo_shop 宝贝与描述相符 评分下降：4.8 → 4.7"),
        U("vrenlo_shop 卖家的服务态度 连续两次无法读取：无法读取评分，页面格式可能已改变")}},
      {"a rating not read once, then read",
       Account({R{"!", ""}, kGood, kGood}),
       Account({kGood, kGood, kGood}),
       {}},
      {"a rating read, then not read",
       Account({kGood, kGood, kGood}),
       Account({kGood, kGood, R{"!", ""}}),
       {}},
      {"an account not read twice in a row",
       NotFound(),
       NotFound(),
       {U("vrenlo_shop 连续两次无法读取：找不到该卖家，请检查帐号名称")}},
      {"an account not read, then one rating not read",
       NotFound(),
       Account({kGood, kGood, R{"!", ""}}),
       {U("vrenlo_shop 卖家发货的速度 连续两次无法读取：无法读取评分，页面格式可能已改变")}},
      {"an account read, then not read", Account({kGood, kGood, kGood}), NotFound(), {}},
      {"a fall across a failed reading",
       Account({R{"!", ""}, kGood, kGood}),
       Account({R{"4.76", "+1.20%"}, kGood, kGood}),
       {U("vrenlo_shop 宝贝与描述相符 评分下降：4.79 → 4.76")},
       {Account({R{"4.79", "+1.20%"}, kGood, kGood})}},
      {"a fall across an account not read twice",
       NotFound(),
       Account({kGood, kGood, R{"4.7", "+1.20%"}}),
       {U("vrenlo_shop 卖家发货的速度 评分下降：4.8 → 4.7")},
       {NotFound(), Account({kGood, kGood, kGood})}},
      {"a turn below across a failed reading",
       Account({kGood, R{"!", ""}, kGood}),
       Account({kGood, R{"4.8", "-0.50%"}, kGood}),
       {U("vrenlo_shop 卖家的服务态度 转为低于同行业：高于同行业1.20% → 低于同行业0.50%")},
       {Account({kGood, kGood, kGood})}},
      {"a rating never read before",
       Account({R{"!", ""}, kGood, kGood}),
       Account({R{"4.1", "-9.00%"}, kGood, kGood}),
       {}},
  };
  for (const Case& c : cases) {
    LastReadings lastRead;
    FoldLastRead(c.previous, lastRead);
    for (const AccountResult& older : c.earlier) FoldLastRead(older, lastRead);
    EXPECT_EQ(AlertLines(c.previous, lastRead, c.latest), c.lines) << c.what;
  }
}

}  // namespace
}  // namespace dsr
