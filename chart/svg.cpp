// The SVG writer. Numbers are written with std::to_chars, which gives the
// same digits on every system; text is placed by anchors and by its width in
// half-width units, since no face can be measured here.
#include "chart/svg.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "text/markup.h"
#include "text/text.h"

namespace dsr {
namespace {

// Every face the text asks for, then the generic one: other systems have
// none of the first, and a viewer with no face named draws boxes or serifs.
constexpr std::string_view kFaces =
    "Noto Sans CJK SC, Noto Sans CJK JP, Source Han Sans SC, WenQuanYi Zen Hei, "
    "Microsoft YaHei, PingFang SC, sans-serif";

constexpr std::string_view kText = "#333333";
constexpr std::string_view kFrame = "#888888";
constexpr std::string_view kGrid = "#e4e4e4";

// The legend's geometry, as the PNG painters draw it.
constexpr double kStroke = 28;
constexpr double kGap = 6;
constexpr double kSpacing = 32;
// The height of a capital over the font's pixel size, for centring on a line.
constexpr double kCapHeight = 0.72;

// `v` with at most two decimals and no trailing zeros.
std::string Num(double v) {
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 2);
  std::string s(text, ec == std::errc() ? end : text);
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s == "-0" ? "0" : s;
}

std::string Colour(std::uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
  return text;
}

// The estimated width of `utf8` at `pixels`: a wide character is one em, any
// other half of one.
double WidthAt(std::string_view utf8, double pixels) { return WidthUnits(utf8) * pixels / 2; }

struct Svg {
  std::string out;

  void Line(double x1, double y1, double x2, double y2) {
    out += Join({"<line x1=\"", Num(x1), "\" y1=\"", Num(y1), "\" x2=\"", Num(x2), "\" y2=\"",
                 Num(y2), "\"/>\n"});
  }
  // A text whose anchor is at (x, y) on its baseline.
  void Text(double x, double y, std::string_view anchor, int pixels, bool bold,
            std::string_view utf8, std::string_view fill = kText) {
    out += Join(
        {"<text x=\"", Num(x), "\" y=\"", Num(y), "\" font-size=\"", std::to_string(pixels), "\""});
    if (anchor != "start") out += Join({" text-anchor=\"", anchor, "\""});
    if (bold) out += " font-weight=\"bold\"";
    if (fill != kText) out += Join({" fill=\"", fill, "\""});
    out += Join({">", MarkupEscaped(utf8), "</text>\n"});
  }
};

void WritePanel(Svg& svg, const ChartLayout& layout, const ChartPanel& panel) {
  svg.out += Join({"<g stroke=\"", kGrid, "\" stroke-width=\"1\">\n"});
  for (const ChartTick& t : panel.valueTicks) svg.Line(panel.left, t.at, panel.right, t.at);
  for (const ChartTick& t : layout.timeTicks) svg.Line(t.at, panel.top, t.at, panel.bottom);
  svg.out += Join({"</g>\n<rect x=\"", Num(panel.left), "\" y=\"", Num(panel.top), "\" width=\"",
                   Num(panel.right - panel.left), "\" height=\"", Num(panel.bottom - panel.top),
                   "\" fill=\"none\" stroke=\"", kFrame, "\" stroke-width=\"1\"/>\n"});
  for (const ChartTick& t : panel.valueTicks) {
    svg.Text(panel.left - 8, t.at + kCapHeight * 12 / 2, "end", 12, false, t.label);
  }
  svg.Text(panel.left, panel.top - 10, "start", 14, true, panel.caption);
}

void WriteLines(Svg& svg, const ChartSeries& series,
                std::span<const std::optional<ChartPoint>> points) {
  const std::string colour = Colour(series.rgb);
  svg.out += Join({"<g stroke=\"", colour,
                   "\" stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\" "
                   "fill=\"none\">\n"});
  for (const std::vector<ChartPoint>& run : ChartRuns(points)) {
    if (run.size() < 2) continue;
    svg.out += "<polyline points=\"";
    for (std::size_t i = 0; i < run.size(); ++i) {
      svg.out += Join({i == 0 ? "" : " ", Num(run[i].x), ",", Num(run[i].y)});
    }
    svg.out += "\"/>\n";
  }
  svg.out += "</g>\n";
  // A dot on every reading, so that a reading between two gaps shows too.
  svg.out += Join({"<g fill=\"", colour, "\">\n"});
  for (const std::optional<ChartPoint>& c : points) {
    if (c) svg.out += Join({"<circle cx=\"", Num(c->x), "\" cy=\"", Num(c->y), "\" r=\"3.5\"/>\n"});
  }
  svg.out += "</g>\n";
}

}  // namespace

std::string ChartSvg(const ChartLayout& layout) {
  Svg svg;
  const std::string w = std::to_string(layout.width);
  const std::string h = std::to_string(layout.height);
  svg.out =
      Join({"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"",
            w, "\" height=\"", h, "\" viewBox=\"0 0 ", w, " ", h, "\" font-family=\"", kFaces,
            "\">\n<title>", MarkupEscaped(layout.title), "</title>\n"});
  svg.out += Join({"<rect width=\"", w, "\" height=\"", h, "\" fill=\"#ffffff\"/>\n"});
  svg.Text(layout.width / 2.0, layout.titleBaseline, "middle", 20, true, layout.title);

  // The legend: a stroke of each colour and the rating's name, centred.
  double width = 0;
  for (const ChartSeries& s : layout.series)
    width += kStroke + kGap + WidthAt(s.name, 14) + kSpacing;
  double x = (layout.width - (width - kSpacing)) / 2;
  const double middle = layout.legendBaseline - kCapHeight * 14 / 2;
  for (const ChartSeries& s : layout.series) {
    svg.out += Join({"<line x1=\"", Num(x), "\" y1=\"", Num(middle), "\" x2=\"", Num(x + kStroke),
                     "\" y2=\"", Num(middle), "\" stroke=\"", Colour(s.rgb),
                     "\" stroke-width=\"3\" stroke-linecap=\"round\"/>\n"});
    svg.Text(x + kStroke + kGap, layout.legendBaseline, "start", 14, false, s.name);
    x += kStroke + kGap + WidthAt(s.name, 14) + kSpacing;
  }

  WritePanel(svg, layout, layout.scores);
  WritePanel(svg, layout, layout.raters);
  for (const ChartTick& t : layout.timeTicks) {
    const double half = WidthAt(t.label, 12) / 2;
    const double at = std::clamp(t.at, half, std::max(half, layout.width - half));
    svg.Text(at, layout.timeLabelBaseline, "middle", 12, false, t.label);
  }
  for (const ChartSeries& s : layout.series) {
    WriteLines(svg, s, s.scores);
    WriteLines(svg, s, s.raters);
  }
  svg.out += "</svg>\n";
  return svg.out;
}

}  // namespace dsr
