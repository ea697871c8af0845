// Tests of the seller query under the headless window, against a local web
// site that stands in for the profile and rating hosts.
#include "ratings/query.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ratings/addresses.h"
#include "ratings/calculate.h"
#include "ratings/handler_fixture.h"
#include "ui/headless_window.h"
#include "web/local_site.h"

namespace dsr {
namespace {

using ::testing::ElementsAre;

// The marketplace's two hosts, for which the tests' site stands in.
const std::vector<std::string> kMarketplace = {"http://" + std::string(kProfileHost) + "/",
                                               "http://" + std::string(kRatingHost) + "/"};

const std::string kNoConnection(kNoConnectionLine);
const std::string kSellerNotFound(kSellerNotFoundLine);
const std::string kBlockNotFound(kBlockNotFoundLine);

// Builds the request target the local site records for a profile request. The account must be
// passed in its sent form, with any escaping the transport applies, such as "#" as %23 or a space
// as %20.
std::string ProfileTarget(std::string_view account) {
  return "/member/userProfile.jhtml?&userID=" + std::string(account);
}

// The target of the rating page of `id`. An empty id gives "/user-rate-.htm", which is the request
// the query still makes when no id was cut from the profile page.
std::string RatingTarget(std::string_view id) { return "/user-rate-" + std::string(id) + ".htm"; }

// A profile page linking the rating page of `id`.
std::string ProfilePage(std::string_view id) {
  // Built from `RatingAddressPrefix`, so the text `FetchSellerReadings` cuts between that prefix
  // and ".htm" is exactly `id`.
  return "<html><a href=\"" + RatingAddressPrefix() + std::string(id) +
         ".htm\">信用评价</a></html>";
}

// One rating's block on the rating page.
std::string Block(std::string_view marker, std::string_view score, std::string_view raters,
                  bool higher, std::string_view vs) {
  // The score goes into the em title with "分", the rater count into the span, and `higher` picks
  // the marker that decides between 高于 and 低于. With "4.8", "1234", true and "12.34" the block
  // gives kDescriptionLine.
  return std::string(marker) + "<em title=\"" + std::string(score) + "分\"></em>共<span>" +
         std::string(raters) + "</span>人" +
         (higher ? "店铺得分-同行业平均分 over\">" : " lower\">") + std::string(vs) + "</strong>";
}

// A rating page with the first two ratings and none of the third.
const std::string kRatingPage = "<html>" + Block("宝贝与描述相符", "4.8", "1234", true, "12.34") +
                                Block("卖家的服务态度", "4.7", "567", false, "5.67") + "</html>";
// The result lines of the two blocks in kRatingPage. The shipping row has no block, so its line is
// kBlockNotFound.
const std::string kDescriptionLine = "4.8分--1234人--高于同行业12.34";
const std::string kServiceLine = "4.7分--567人--低于同行业5.67";

class QuerySellerRatingsTest : public HandlerTest {
 protected:
  // A reference into the headless window's text of a control: writing it sets what the handler
  // reads, and reading it shows what the handler wrote.
  Text& Box(Control c) { return window.TextOf(c); }
  std::vector<Text> Lines() { return TextsOf({Control::标签5, Control::标签6, Control::标签7}); }
  std::vector<Text> Needed() {
    return TextsOf({Control::标签11, Control::标签12, Control::标签13});
  }
  // The six session texts in field order, each rating's rater count before its score, in the order
  // description, service, shipping.
  static std::vector<Text> Kept() {
    const SessionReadings& r = CurrentSessionReadings();
    return {r.descriptionRaterCount, r.descriptionScore,   r.serviceRaterCount,
            r.serviceScore,          r.shippingRaterCount, r.shippingScore};
  }
  // Overwrites all six session texts in that same order. The rejected-query tests use it to seed
  // readings that must survive.
  static void Keep(std::vector<Text> six) {
    SessionReadings& r = CurrentSessionReadings();
    r = {six[0], six[1], six[2], six[3], six[4], six[5]};
  }
};

TEST_F(QuerySellerRatingsTest, AddressPrefixesUseTheConfiguredHosts) {
  EXPECT_EQ(ProfileAddressPrefix(),
            "http://" + std::string(kProfileHost) + "/member/userProfile.jhtml?&userID=");
  EXPECT_EQ(RatingAddressPrefix(), "http://" + std::string(kRatingHost) + "/user-rate-");
}

// The account holds "&" and "#". Only "#" is escaped, so the site sees "淘宝店&a%231". Exactly two
// GETs are expected, the profile host first and then the rating host.
TEST_F(QuerySellerRatingsTest, FollowsTheProfileToTheRatingPageAndShowsTheThreeLines) {
  LocalSite site(kMarketplace);
  // GBK bytes and "&" go out as typed; the transport writes "#" as %23 so
  // that it stays in the path.
  const std::string account = "淘宝店&a#1";
  const std::string sent = "淘宝店&a%231";
  site.Serve(ProfileTarget(sent), ProfilePage("UID42"));
  site.Serve(RatingTarget("UID42"), kRatingPage);
  Box(Control::编辑框1) = account;

  QuerySellerRatings();

  const auto received = site.Received();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].method, "GET");
  EXPECT_EQ(received[0].host, kProfileHost);
  EXPECT_EQ(received[0].target, ProfileTarget(sent));
  EXPECT_EQ(received[1].method, "GET");
  EXPECT_EQ(received[1].host, kRatingHost);
  EXPECT_EQ(received[1].target, RatingTarget("UID42"));
  EXPECT_THAT(Lines(), ElementsAre(kDescriptionLine, kServiceLine, kBlockNotFound));
  EXPECT_THAT(Kept(), ElementsAre("1234", "4.8", "567", "4.7", "", ""));
  EXPECT_THAT(window.messages, ::testing::IsEmpty());
}

// An empty 编辑框1 stops the handler before any request. The result lines, the needed count in 标签11
// and the kept readings all stay as seeded.
TEST_F(QuerySellerRatingsTest, EmptyAccountGivesTheMessageAndNothingElse) {
  LocalSite site(kMarketplace);
  Box(Control::标签5) = kDescriptionLine;
  Box(Control::标签6) = kServiceLine;
  Box(Control::标签7) = kBlockNotFound;
  Box(Control::标签11) = "所需5分单数：7";
  Keep({"1234", "4.8", "567", "4.7", "", ""});

  QuerySellerRatings();

  EXPECT_THAT(window.messages, ElementsAre("请先输入要查询的淘宝卖家帐号名称！"));
  EXPECT_THAT(site.Received(), ::testing::IsEmpty());
  EXPECT_THAT(Lines(), ElementsAre(kDescriptionLine, kServiceLine, kBlockNotFound));
  EXPECT_EQ(Box(Control::标签11), "所需5分单数：7");
  EXPECT_THAT(Kept(), ElementsAre("1234", "4.8", "567", "4.7", "", ""));
}

// A name typed with a character GBK has no form of gives a message and
// nothing else: "?" in its place would ask for another account.
TEST_F(QuerySellerRatingsTest, AnAccountGbkCannotHoldGivesTheMessageAndNothingElse) {
  LocalSite site(kMarketplace);
  Box(Control::编辑框1) = "shop?";  // as read from a box holding "shop" and an emoji
  // Marks the box as holding a character outside GBK, so `EditTextIsGbk` fails even though the
  // read text "shop?" is plain ASCII.
  window.typedOutsideGbk[static_cast<int>(Control::编辑框1)] = true;
  Box(Control::标签5) = kDescriptionLine;
  Keep({"1234", "4.8", "567", "4.7", "", ""});

  QuerySellerRatings();

  EXPECT_THAT(window.messages, ElementsAre(Text(kAccountOutsideGbkMessage)));
  EXPECT_THAT(site.Received(), ::testing::IsEmpty());
  EXPECT_EQ(Box(Control::标签5), kDescriptionLine);
  EXPECT_THAT(Kept(), ElementsAre("1234", "4.8", "567", "4.7", "", ""));
}

// With connections refused the profile page is empty, so every row gets kNoConnection. The handler
// stores each reading unconditionally, so the six seeded texts are replaced by empty ones.
TEST_F(QuerySellerRatingsTest, FailedRequestsReplaceEverythingWithEmptyReadings) {
  LocalSite site(kMarketplace);
  site.RefuseConnections();
  Keep({"1234", "4.8", "567", "4.7", "89", "4.6"});
  Box(Control::编辑框1) = "someone";

  QuerySellerRatings();

  EXPECT_THAT(Lines(), ElementsAre(kNoConnection, kNoConnection, kNoConnection));
  EXPECT_THAT(Kept(), ElementsAre("", "", "", "", "", ""));
  EXPECT_THAT(window.messages, ::testing::IsEmpty());
}

// Each case decides which id is cut from the profile page. An https link lacks the http prefix and
// gives no id, hence SellerNotFound. A 404 without a body reads as an empty page, hence
// NoConnection. A cut id whose rating page is not served is also NoConnection.
TEST_F(QuerySellerRatingsTest, CutsTheRatingPageIdFromTheProfilePage) {
  struct Case {
    const char* name;
    std::string account;
    std::string sentAccount;                 // as the server sees it
    std::optional<std::string> profilePage;  // none: 404 without a body
    std::string ratingTarget;
    std::string line;  // of every row: no rating page is served
  };
  const std::string prefix = RatingAddressPrefix();
  const Case cases[] = {
      {"no profile page", "a", "a", std::nullopt, RatingTarget(""), kNoConnection},
      {"no link on the page", "a", "a", "<html>没有此用户</html>", RatingTarget(""),
       kSellerNotFound},
      {"link with another scheme", "a", "a",
       "<a href=\"https://" + std::string(kRatingHost) + "/user-rate-X1.htm\">", RatingTarget(""),
       kSellerNotFound},
      {"first of two links", "a", "a", ProfilePage("X1") + ProfilePage("X2"), RatingTarget("X1"),
       kNoConnection},
      {"first .htm far on", "a", "a", "<a href=\"" + prefix + "X1\">x</a><a href=\"/b.htm\">",
       RatingTarget("X1\">x</a><a%20href=\"/b"), kNoConnection},
      {"account of spaces", "  ", "%20%20", ProfilePage("X3"), RatingTarget("X3"), kNoConnection},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh site per case, so `Targets` lists only this case's requests.
    LocalSite site(kMarketplace);
    if (c.profilePage) site.Serve(ProfileTarget(c.sentAccount), *c.profilePage);
    Box(Control::编辑框1) = c.account;
    QuerySellerRatings();
    // Every case makes exactly two requests, the second one even when the id is empty.
    EXPECT_THAT(site.Targets(), ElementsAre(ProfileTarget(c.sentAccount), c.ratingTarget));
    EXPECT_THAT(Lines(), ElementsAre(c.line, c.line, c.line));
  }
}

// The pending event runs during the outer query's first fetch, after its profile request has gone
// out, as the target order shows. The inner query finishes completely inside it. The outer query
// writes last, so its lines and readings are what remain.
TEST_F(QuerySellerRatingsTest, NestedQueryRunsInsideTheFirstFetchAndTheOuterOneRemains) {
  LocalSite site(kMarketplace);
  site.Serve(ProfileTarget("outer"), ProfilePage("OUT"));
  site.Serve(RatingTarget("OUT"), kRatingPage);
  site.Serve(ProfileTarget("inner"), ProfilePage("IN"));
  site.Serve(RatingTarget("IN"), Block("卖家发货的速度", "4.9", "10", true, "1.00"));
  Box(Control::编辑框1) = "outer";
  std::vector<Text> innerLines;
  window.pendingEvents.push_back([&] {
    Box(Control::编辑框1) = "inner";
    QuerySellerRatings();
    innerLines = Lines();
  });

  QuerySellerRatings();

  EXPECT_THAT(innerLines,
              ElementsAre(kBlockNotFound, kBlockNotFound, "4.9分--10人--高于同行业1.00"));
  EXPECT_THAT(site.Targets(), ElementsAre(ProfileTarget("outer"), ProfileTarget("inner"),
                                          RatingTarget("IN"), RatingTarget("OUT")));
  EXPECT_THAT(Lines(), ElementsAre(kDescriptionLine, kServiceLine, kBlockNotFound));
  EXPECT_THAT(Kept(), ElementsAre("1234", "4.8", "567", "4.7", "", ""));
}

// While the first query fetches, no readings are kept yet, so the calculation shows its message
// and leaves 标签11 empty. During the second query the first query's readings are used. For the
// service row, 4.7 from 100 raters reaching 4.8 needs 470 + 5k >= 4.8·(100 + k), which gives k >=
// 50.
TEST_F(QuerySellerRatingsTest, CalculationDuringAQuerySeesTheLastFinishedQuery) {
  LocalSite site(kMarketplace);
  site.Serve(ProfileTarget("first"), ProfilePage("F"));
  site.Serve(RatingTarget("F"), Block("宝贝与描述相符", "4.8", "1000", true, "1") +
                                    Block("卖家的服务态度", "4.7", "100", true, "1") +
                                    Block("卖家发货的速度", "4.95", "12345", true, "1"));
  site.Serve(ProfileTarget("second"), ProfilePage("S"));
  site.Serve(RatingTarget("S"), kRatingPage);

  // During the first query nothing has been shown yet.
  Box(Control::编辑框1) = "first";
  window.pendingEvents.push_back([] { ComputeFiveStarNeeds(); });
  QuerySellerRatings();
  EXPECT_THAT(window.messages, ElementsAre("先点击查询后在点击计算喔！"));
  EXPECT_EQ(Box(Control::标签11), "");

  // During the second query the first one's readings count.
  Box(Control::编辑框1) = "second";
  // 编辑框3 is the expected box of the service row in kDsrWindowRows.
  Box(Control::编辑框3) = "4.8";
  std::vector<Text> seen;
  window.pendingEvents.push_back([&] {
    ComputeFiveStarNeeds();
    seen = {Box(Control::标签11), Box(Control::标签12), Box(Control::标签13)};
  });
  QuerySellerRatings();
  EXPECT_THAT(seen, ElementsAre("所需5分单数：19000", "所需5分单数：50", "所需5分单数：49380"));
  EXPECT_THAT(Lines(), ElementsAre(kDescriptionLine, kServiceLine, kBlockNotFound));
  // The second seller's lines stand without the first one's counts.
  EXPECT_THAT(Needed(), ElementsAre("", "", ""));
  // Only the first query's message was shown. The second calculation raised none.
  EXPECT_THAT(window.messages, ::testing::SizeIs(1));
}

// Calls the fetch directly. "gone" links a rating page that is not served, which is NoConnection;
// "other" serves a page without blocks, which is BlockNotFound.
TEST_F(QuerySellerRatingsTest, FetchSellerReadingsSaysWhyEachRowIsEmpty) {
  LocalSite site(kMarketplace);
  site.Serve(ProfileTarget("shop"), ProfilePage("S1"));
  site.Serve(RatingTarget("S1"), kRatingPage);
  site.Serve(ProfileTarget("nolink"), "<html>没有此用户</html>");
  site.Serve(ProfileTarget("gone"), ProfilePage("GONE"));
  site.Serve(ProfileTarget("other"), ProfilePage("O1"));
  site.Serve(RatingTarget("O1"), "<html>另一种页面</html>");
  // A snapshot of the window texts, used to show that the fetch alone writes no control.
  const auto textsBefore = window.texts;
  using F = QueryFailure;
  const struct {
    const char* account;
    std::array<QueryFailure, 3> failures;
  } cases[] = {
      {"shop", {F::None, F::None, F::BlockNotFound}},
      {"nobody", {F::NoConnection, F::NoConnection, F::NoConnection}},  // 404 without a body
      {"nolink", {F::SellerNotFound, F::SellerNotFound, F::SellerNotFound}},
      {"gone", {F::NoConnection, F::NoConnection, F::NoConnection}},  // rating page empty
      {"other", {F::BlockNotFound, F::BlockNotFound, F::BlockNotFound}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.account);
    const SellerQueryResult r = FetchSellerReadings(c.account);
    EXPECT_EQ(r.failures, c.failures);
  }
  // Index 1 is the service reading, a "lower" block with figure 5.67.
  EXPECT_EQ(ComparisonText(FetchSellerReadings("shop").readings[1]), "低于同行业5.67");
  // No window operation but the fetch's own; nothing kept.
  EXPECT_EQ(window.texts, textsBefore);
  EXPECT_THAT(window.messages, ::testing::IsEmpty());
  EXPECT_THAT(Kept(), ElementsAre("", "", "", "", "", ""));
}

// A row with a score ignores the failure. An empty percentage drops the comparison part, and an
// empty rater count still leaves "人". An empty score with None or BlockNotFound gives the
// block-not-found line.
TEST(FormatResultLine, FailureLinesAndAComparisonWithoutAFigure) {
  constexpr Direction Higher = Direction::Higher;
  constexpr Direction Lower = Direction::Lower;
  const struct {
    DsrReading reading;
    QueryFailure failure;
    const char* line;
  } cases[] = {
      {{"4.8", "1234", Higher, "12.34%"}, QueryFailure::None, "4.8分--1234人--高于同行业12.34%"},
      {{"4.8", "1234", Lower, "0.5%"}, QueryFailure::None, "4.8分--1234人--低于同行业0.5%"},
      {{"4.8", "1234", Higher, ""}, QueryFailure::None, "4.8分--1234人"},
      {{"4.8", "", Lower, ""}, QueryFailure::None, "4.8分--人"},
      {{"", "", Lower, ""}, QueryFailure::NoConnection, "无法连接淘宝网，请检查网络连接"},
      {{"", "", Lower, ""}, QueryFailure::SellerNotFound, "找不到该卖家，请检查帐号名称"},
      {{"", "1234", Lower, "1"}, QueryFailure::BlockNotFound, "无法读取评分，页面格式可能已改变"},
      {{"", "", Lower, ""}, QueryFailure::None, "无法读取评分，页面格式可能已改变"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatResultLine(c.reading, c.failure), c.line) << c.line;
  }
}

TEST(ReleaseSessionValues, EmptiesAllSixTexts) {
  CurrentSessionReadings() = {"1", "2", "3", "4", "5", "6"};
  ReleaseSessionValues();
  const SessionReadings& r = CurrentSessionReadings();
  for (const Text* t : {&r.descriptionRaterCount, &r.descriptionScore, &r.serviceRaterCount,
                        &r.serviceScore, &r.shippingRaterCount, &r.shippingScore}) {
    EXPECT_EQ(*t, "");
  }
}

// As the program does it: registered before anything else, then readings are
// kept, then the program ends. A handler registered before it runs after it
// and reports what it left.
TEST(ReleaseSessionValues, RunsSafelyAtExitAfterAQuery) {
  // atexit handlers run in reverse order of registration, so the reporter registered first runs
  // after `ReleaseSessionValues`. It should find the three texts it joins empty, which prints
  // "[]".
  const auto run = [] {
    std::atexit([] {
      const SessionReadings& r = CurrentSessionReadings();
      std::fprintf(stderr, "left at exit: [%s]\n",
                   (r.descriptionRaterCount + r.descriptionScore + r.shippingScore).c_str());
    });
    std::atexit(ReleaseSessionValues);
    SessionReadings& kept = CurrentSessionReadings();
    kept.descriptionRaterCount = std::string(100, '1');
    kept.descriptionScore = "4.8";
    kept.shippingScore = "4.9";
    std::exit(0);
  };
  // The threadsafe style re-runs the test binary for the child, so `std::exit` and its handlers do
  // not touch the parent process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "left at exit: \\[\\]");
}

}  // namespace
}  // namespace dsr
