// The history chart's geometry: round scales that fit the data, time ticks
// a reader can read, the title, and lines that break where a reading failed.
#include "chart/layout.h"

#include <gtest/gtest.h>

#include <limits>

#include "text/gbk.h"

namespace dsr {
namespace {

constexpr double kNoCeiling = std::numeric_limits<double>::infinity();

TEST(RoundScale, FitsTheDataWithRoundTicks) {
  const struct {
    double least, most, minStep, minSpan;
    int maxIntervals;
    double ceiling;
    ChartScale scale;
  } cases[] = {
      // Scores near the top: not 0 to 5.
      {4.71, 4.98, 0.01, 0.04, 6, 5, {4.70, 5.00, 0.05}},
      {4.70, 4.90, 0.01, 0.04, 6, 5, {4.70, 4.90, 0.05}},
      {4.74, 4.87, 0.01, 0.04, 6, 5, {4.70, 4.90, 0.05}},
      {3.1, 4.9, 0.01, 0.04, 6, 5, {3.0, 5.0, 0.5}},
      {0.0, 5.0, 0.01, 0.04, 6, 5, {0.0, 5.0, 1}},
      // A flat line still gets a range about it, within 0 to 5.
      {4.8, 4.8, 0.01, 0.04, 6, 5, {4.78, 4.82, 0.01}},
      {5.0, 5.0, 0.01, 0.04, 6, 5, {4.96, 5.00, 0.01}},
      {0.0, 0.0, 0.01, 0.04, 6, 5, {0.00, 0.04, 0.01}},
      // Rater counts.
      {4992, 7346, 1, 10, 5, kNoCeiling, {4000, 8000, 1000}},
      {88, 90, 1, 10, 5, kNoCeiling, {84, 94, 2}},
      {2345664, 2345664, 1, 10, 5, kNoCeiling, {2345655, 2345670, 5}},
  };
  for (const auto& c : cases) {
    const ChartScale s =
        RoundScale(c.least, c.most, c.minStep, c.minSpan, c.maxIntervals, 0, c.ceiling);
    const std::string which = std::to_string(c.least) + ".." + std::to_string(c.most);
    EXPECT_NEAR(s.low, c.scale.low, 1e-9) << which;
    EXPECT_NEAR(s.high, c.scale.high, 1e-9) << which;
    EXPECT_NEAR(s.step, c.scale.step, 1e-12) << which;
    EXPECT_LE(s.low, c.least) << which;
    EXPECT_GE(s.high, c.most) << which;
  }
}

TEST(ChartRuns, SplitsWhereAPointIsMissing) {
  const ChartPoint a{1, 1}, b{2, 2}, c{3, 3};
  const std::optional<ChartPoint> none;
  const struct {
    std::vector<std::optional<ChartPoint>> points;
    std::vector<std::size_t> runSizes;
  } cases[] = {
      {{a, b, c}, {3}},
      {{a, none, b, c}, {1, 2}},
      {{none, a, b, none, none, c, none}, {2, 1}},
      {{none, none}, {}},
      {{}, {}},
  };
  for (const auto& t : cases) {
    const std::vector<std::vector<ChartPoint>> runs = ChartRuns(t.points);
    std::vector<std::size_t> sizes;
    for (const auto& run : runs) sizes.push_back(run.size());
    EXPECT_EQ(sizes, t.runSizes) << t.points.size();
  }
  const auto runs = ChartRuns(std::vector<std::optional<ChartPoint>>{a, none, b, c});
  EXPECT_EQ(runs[1][1].x, 3);
}

TEST(ChartFormatOf, TellsTheFileByItsExtensionInAnyCase) {
  const struct {
    const char* path;
    std::optional<ChartFormat> format;
  } cases[] = {
      {"a.svg", ChartFormat::Svg}, {"A.SVG", ChartFormat::Svg},
      {"x.PnG", ChartFormat::Png}, {"dir.d/trend.png", ChartFormat::Png},
      {"a.jpg", std::nullopt},     {"svg", std::nullopt},
      {"a.svg.txt", std::nullopt}, {"dir.png/chart", std::nullopt},
      {".svg", std::nullopt},      {"out/.png", std::nullopt},
      {"", std::nullopt},          {"a.", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ChartFormatOf(c.path), c.format) << c.path;
}

// A kept reading at `time` with these scores and rater counts; an empty
// score is a rating that was not read.
HistoryRow Row(const char* time, std::array<const char*, 3> scores,
               std::array<const char*, 3> raters) {
  HistoryRow row;
  row.time = time;
  row.result.account = "shop";
  for (std::size_t i = 0; i < 3; ++i) {
    row.result.ratings[i].reading.score = scores[i];
    row.result.ratings[i].reading.raterCount = raters[i];
    if (std::string_view(scores[i]).empty()) {
      row.result.ratingFailures[i] = "x";
      row.result.failure = "x";
    }
  }
  return row;
}

TEST(LayOutChart, PlacesTheReadingsAndBreaksAtFailures) {
  const std::vector<HistoryRow> rows = {
      Row("2026-01-01T08:00:00Z", {"4.8", "4.75", "4.9"}, {"100", "200", "300"}),
      Row("2026-01-02T08:00:00Z", {"", "", ""}, {"", "", ""}),
      Row("2026-01-03T08:00:00Z", {"4.85", "", "4.72"}, {"110", "", "310"}),
  };
  const ChartLayout layout = LayOutChart("shop", rows);
  EXPECT_EQ(layout.width, 1200);
  EXPECT_EQ(layout.height, 720);
  EXPECT_EQ(layout.title,
            "shop" + GbkToUtf8("  店铺评分  2026-01-01 08:00 至 ") + "2026-01-03 08:00 (UTC)");
  EXPECT_EQ(layout.series[0].name, GbkToUtf8("宝贝与描述相符"));
  EXPECT_EQ(layout.series[2].name, GbkToUtf8("卖家发货的速度"));
  EXPECT_NE(layout.series[0].rgb, layout.series[1].rgb);
  EXPECT_NE(layout.series[1].rgb, layout.series[2].rgb);
  EXPECT_NE(layout.series[0].rgb, layout.series[2].rgb);
  EXPECT_NEAR(layout.scores.scale.low, 4.70, 1e-9);
  EXPECT_NEAR(layout.scores.scale.high, 4.90, 1e-9);

  const ChartSeries& description = layout.series[0];
  const ChartSeries& service = layout.series[1];
  ASSERT_EQ(description.scores.size(), 3u);
  ASSERT_TRUE(description.scores[0] && description.scores[2]);
  EXPECT_FALSE(description.scores[1]);
  EXPECT_FALSE(description.raters[1]);
  EXPECT_TRUE(service.scores[0]);
  EXPECT_FALSE(service.scores[2]);
  EXPECT_FALSE(service.raters[2]);
  // Time runs left to right across the panel; a higher score is higher up.
  EXPECT_NEAR(description.scores[0]->x, layout.scores.left + 12, 1e-9);
  EXPECT_NEAR(description.scores[2]->x, layout.scores.right - 12, 1e-9);
  EXPECT_LT(description.scores[2]->y, description.scores[0]->y);
  // 4.9 is the top of the scale, 4.7 would be its bottom: each an inset
  // inside the frame, so that no line is drawn on it.
  EXPECT_NEAR(layout.series[2].scores[0]->y, layout.scores.top + 12, 1e-9);
  EXPECT_NEAR(layout.scores.valueTicks.front().at, layout.scores.bottom - 12, 1e-9);
  EXPECT_EQ(layout.scores.valueTicks.front().label, "4.70");
  EXPECT_EQ(layout.scores.valueTicks.back().label, "4.90");
  EXPECT_GE(layout.raters.scale.low, 0);
  EXPECT_LE(layout.raters.scale.high, 400);
}

TEST(LayOutChart, TimeTicksAreRoundAndFew) {
  const auto ticks = [](std::vector<const char*> times) {
    std::vector<HistoryRow> rows;
    for (const char* t : times) rows.push_back(Row(t, {"4.8", "4.8", "4.8"}, {"1", "1", "1"}));
    std::vector<std::string> labels;
    for (const ChartTick& t : LayOutChart("shop", rows).timeTicks) labels.push_back(t.label);
    return labels;
  };
  // Sixty days: every Monday.
  EXPECT_EQ(ticks({"2026-01-01T08:00:00Z", "2026-03-01T08:00:00Z"}),
            (std::vector<std::string>{"2026-01-05", "2026-01-12", "2026-01-19", "2026-01-26",
                                      "2026-02-02", "2026-02-09", "2026-02-16", "2026-02-23"}));
  // A year and a half: first days of months.
  EXPECT_EQ(ticks({"2025-11-20T00:00:00Z", "2027-03-01T00:00:00Z"}),
            (std::vector<std::string>{"2026-01", "2026-03", "2026-05", "2026-07", "2026-09",
                                      "2026-11", "2027-01", "2027-03"}));
  // One reading: an hour about it.
  EXPECT_EQ(ticks({"2026-01-01T08:00:00Z"}),
            (std::vector<std::string>{"01-01 07:30", "01-01 07:40", "01-01 07:50", "01-01 08:00",
                                      "01-01 08:10", "01-01 08:20", "01-01 08:30"}));
  // Decades still give a handful.
  const std::vector<std::string> decades = ticks({"1990-06-01T00:00:00Z", "2090-01-01T00:00:00Z"});
  EXPECT_GE(decades.size(), 2u);
  EXPECT_LE(decades.size(), 10u);
}

TEST(LayOutChart, OnlyPlainNumbersArePlotted) {
  const std::vector<HistoryRow> rows = {
      Row("2026-01-01T08:00:00Z", {"4.8", "4.8x", "9.1"}, {"12", "1e3", "-4"}),
      Row("not a time", {"4.8", "4.8", "4.8"}, {"1", "1", "1"}),
  };
  const ChartLayout layout = LayOutChart("shop", rows);
  EXPECT_TRUE(layout.series[0].scores[0]);
  EXPECT_TRUE(layout.series[0].raters[0]);
  EXPECT_FALSE(layout.series[1].scores[0]);
  EXPECT_FALSE(layout.series[1].raters[0]);
  // Above 5 is no score.
  EXPECT_FALSE(layout.series[2].scores[0]);
  EXPECT_FALSE(layout.series[2].raters[0]);
  for (const ChartSeries& s : layout.series) {
    EXPECT_FALSE(s.scores[1]);
    EXPECT_FALSE(s.raters[1]);
  }
}

// However few the readings, each point lies inside its panel's frame, never
// on it.
TEST(LayOutChart, EveryPointLiesInsideTheFrame) {
  const std::vector<std::vector<HistoryRow>> cases = {
      {Row("2026-01-01T08:00:00Z", {"4.8", "4.8", "5"}, {"100", "0", "2000000"})},
      {Row("2026-01-01T08:00:00Z", {"4.80", "4.75", "4.9"}, {"100", "200", "300"}),
       Row("2026-01-02T08:00:00Z", {"4.84", "4.79", "5.0"}, {"140", "200", "300"})},
  };
  for (const auto& rows : cases) {
    const ChartLayout layout = LayOutChart("shop", rows);
    for (const ChartSeries& s : layout.series) {
      for (const auto& [points, panel] :
           {std::pair{&s.scores, &layout.scores}, std::pair{&s.raters, &layout.raters}}) {
        for (const auto& p : *points) {
          ASSERT_TRUE(p);
          EXPECT_GE(p->y, panel->top + 12 - 1e-9) << s.name << " " << rows.size();
          EXPECT_LE(p->y, panel->bottom - 12 + 1e-9) << s.name << " " << rows.size();
          EXPECT_GE(p->x, panel->left + 12 - 1e-9);
          EXPECT_LE(p->x, panel->right - 12 + 1e-9);
        }
      }
    }
  }
}

// A long account name is shortened with "…" so that the span always shows;
// a short one is whole.
TEST(LayOutChart, TheTitleKeepsTheSpanWhateverTheName) {
  const std::vector<HistoryRow> rows = {
      Row("2026-01-01T08:00:00Z", {"4.8", "4.8", "4.8"}, {"1", "1", "1"})};
  const std::string span = GbkToUtf8("  店铺评分  2026-01-01 08:00 至 ") + "2026-01-01 08:00 (UTC)";
  const std::string cjk = GbkToUtf8("张记小铺");
  std::string longCjk;
  for (int i = 0; i < 50; ++i) longCjk += cjk;
  const struct {
    std::string account;
    std::string shown;
  } cases[] = {
      {"shop", "shop"},
      {std::string(48, 'a'), std::string(48, 'a')},
      {std::string(200, 'a'), std::string(47, 'a') + "\xE2\x80\xA6"},
      // 23 wide characters and the "…": 47 of the 48 half-widths.
      {longCjk, GbkToUtf8("张记小铺张记小铺张记小铺张记小铺张记小铺张记小") + "\xE2\x80\xA6"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LayOutChart(c.account, rows).title, c.shown + span) << c.account.size();
  }
}

// Rater counts from ten thousand on are labelled in 万.
TEST(LayOutChart, BigCountsAreLabelledInWan) {
  const std::vector<HistoryRow> rows = {
      Row("2026-01-01T08:00:00Z", {"4.8", "4.8", "4.8"}, {"2000000", "2100000", "2345664"}),
      Row("2026-01-02T08:00:00Z", {"4.8", "4.8", "4.8"}, {"2010000", "2110000", "2355664"})};
  const ChartLayout layout = LayOutChart("shop", rows);
  ASSERT_FALSE(layout.raters.valueTicks.empty());
  for (const ChartTick& t : layout.raters.valueTicks) {
    EXPECT_TRUE(t.label.ends_with(GbkToUtf8("万"))) << t.label;
    EXPECT_LE(t.label.size(), 8u) << t.label;
  }
  EXPECT_EQ(layout.raters.valueTicks.front().label, GbkToUtf8("200万"));
}

// Readings that all failed draw nothing.
TEST(LayOutChart, ReadingsThatAllFailedDrawNothing) {
  const std::vector<HistoryRow> failed = {Row("2026-01-01T08:00:00Z", {"", "", ""}, {"", "", ""}),
                                          Row("2026-01-02T08:00:00Z", {"", "", ""}, {"", "", ""})};
  EXPECT_FALSE(DrawsAnyReading(LayOutChart("shop", failed)));
  const std::vector<HistoryRow> one = {Row("2026-01-01T08:00:00Z", {"", "4.7", ""}, {"", "5", ""})};
  EXPECT_TRUE(DrawsAnyReading(LayOutChart("shop", one)));
}

}  // namespace
}  // namespace dsr
