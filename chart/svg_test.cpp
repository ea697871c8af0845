// The SVG drawing: text that cannot break the document, one line per run of
// readings with a dot on each, and coordinates written the same everywhere.
#include "chart/svg.h"

#include <gtest/gtest.h>

#include <string>

namespace dsr {
namespace {

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

ChartLayout SmallLayout() {
  ChartLayout layout;
  layout.width = 300;
  layout.height = 200;
  layout.title = "shop";
  layout.scores = {40, 40, 280, 100, "score", {4, 5, 0.5}, {{50, "4.5"}}};
  layout.raters = {40, 120, 280, 180, "raters", {0, 10, 5}, {{150, "5"}}};
  layout.timeTicks = {{40, "01-01"}, {280, "01-02"}};
  for (ChartSeries& s : layout.series) s.rgb = 0x1F77B4;
  return layout;
}

TEST(ChartSvg, EscapesWhatAnAccountNameCouldBreakTheDocumentWith) {
  ChartLayout layout = SmallLayout();
  layout.title = "<b>&\"x'\x01y";
  const std::string svg = ChartSvg(layout);
  EXPECT_NE(svg.find("<title>&lt;b&gt;&amp;&quot;x&#39;y</title>"), std::string::npos) << svg;
  EXPECT_EQ(svg.find("<b>"), std::string::npos);
  EXPECT_EQ(svg.find('\x01'), std::string::npos);
}

TEST(ChartSvg, DrawsALinePerRunAndADotPerReading) {
  ChartLayout layout = SmallLayout();
  // 0.1 + 0.2 is 0.30000000000000004 as a double; -0.001 rounds to 0.
  layout.series[0].scores = {ChartPoint{0.1 + 0.2, -0.001}, ChartPoint{50.5, 60.25}, std::nullopt,
                             ChartPoint{70, 80}};
  const std::string svg = ChartSvg(layout);
  EXPECT_EQ(Count(svg, "<polyline "), 1u);
  EXPECT_NE(svg.find("<polyline points=\"0.3,0 50.5,60.25\"/>"), std::string::npos) << svg;
  EXPECT_EQ(Count(svg, "<circle "), 3u);
  EXPECT_TRUE(svg.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg "));
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
}

}  // namespace
}  // namespace dsr
