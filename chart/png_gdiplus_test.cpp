// The PNG chart painted through GDI+: decoded again, it holds every rating's
// colour and real glyphs for its Chinese title (two titles that differ in one
// character give different pixels, which boxes for missing glyphs would not).
#include <windows.h>
// GDI+ after windows.h, which it needs.
#include <gdiplus.h>
#include <gtest/gtest.h>
#include <objidl.h>
#include <shlwapi.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "chart/png.h"
#include "text/gbk.h"

namespace dsr {
namespace {

namespace gp = Gdiplus;

HistoryRow Row(const char* time, const char* score) {
  HistoryRow row;
  row.time = time;
  for (RatingResult& r : row.result.ratings) {
    r.reading.score = score;
    r.reading.raterCount = "100";
  }
  return row;
}

ChartLayout LayoutFor(const std::string& account) {
  const std::vector<HistoryRow> rows = {Row("2026-01-01T08:00:00Z", "4.8"),
                                        Row("2026-01-02T08:00:00Z", "4.9")};
  return LayOutChart(account, rows);
}

// The decoded image of `png`, as rows of 0xRRGGBB.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;
  std::uint32_t At(int x, int y) const { return rgb[static_cast<std::size_t>(y * width + x)]; }
};

Pixels Decode(const std::string& png) {
  Pixels p;
  IStream* stream =
      SHCreateMemStream(reinterpret_cast<const BYTE*>(png.data()), static_cast<UINT>(png.size()));
  if (stream == nullptr) return p;
  {
    gp::Bitmap bitmap(stream);
    if (bitmap.GetLastStatus() == gp::Ok) {
      p.width = static_cast<int>(bitmap.GetWidth());
      p.height = static_cast<int>(bitmap.GetHeight());
      for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
          gp::Color c;
          bitmap.GetPixel(x, y, &c);
          p.rgb.push_back(static_cast<std::uint32_t>(c.GetR()) << 16 |
                          static_cast<std::uint32_t>(c.GetG()) << 8 | c.GetB());
        }
      }
    }
  }
  stream->Release();
  return p;
}

class GdiplusPng : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(gp::GdiplusStartup(&token_, &input_, nullptr), gp::Ok); }
  void TearDown() override { gp::GdiplusShutdown(token_); }

 private:
  gp::GdiplusStartupInput input_;
  ULONG_PTR token_ = 0;
};

TEST_F(GdiplusPng, HoldsEachRatingsColour) {
  const ChartLayout layout = LayoutFor("shop");
  std::string png;
  ASSERT_EQ(PaintChartPng(layout, png), "");
  ASSERT_TRUE(png.starts_with("\x89PNG\r\n\x1A\n"));
  const Pixels p = Decode(png);
  ASSERT_EQ(p.width, layout.width);
  ASSERT_EQ(p.height, layout.height);
  for (const ChartSeries& s : layout.series) {
    EXPECT_NE(std::find(p.rgb.begin(), p.rgb.end(), s.rgb), p.rgb.end()) << s.name;
  }
  // Anti-aliased: the lines' edges blend into the white.
  std::size_t shades = 0;
  for (std::uint32_t c : p.rgb) {
    const auto g = c >> 8 & 0xFF;
    if (c != 0xFFFFFF && (c >> 16) == g && g == (c & 0xFF) && g > 0xE8) ++shades;
  }
  EXPECT_GT(shades, 0u);
}

TEST_F(GdiplusPng, DrawsTheTitlesChineseGlyphs) {
  // The title's band, above the legend.
  const auto titleBand = [](const std::string& account) {
    const ChartLayout layout = LayoutFor(account);
    std::string png;
    EXPECT_EQ(PaintChartPng(layout, png), "");
    const Pixels p = Decode(png);
    std::vector<std::uint32_t> band;
    for (int y = 0; y < static_cast<int>(layout.titleBaseline) + 6 && y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) band.push_back(p.At(x, y));
    }
    return band;
  };
  const std::vector<std::uint32_t> a = titleBand(GbkToUtf8("甲记"));
  const std::vector<std::uint32_t> b = titleBand(GbkToUtf8("乙记"));
  ASSERT_FALSE(a.empty());
  EXPECT_NE(std::count(a.begin(), a.end(), 0xFFFFFFu), static_cast<std::ptrdiff_t>(a.size()));
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace dsr
