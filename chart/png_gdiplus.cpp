// PaintChartPng on Windows: the chart painted through GDI+ into a bitmap,
// anti-aliased, in the first face found that has Chinese, and encoded as PNG
// into memory. The same geometry as the Qt painter of Linux.
#include <windows.h>
// GDI+ after windows.h, which it needs.
#include <gdiplus.h>
#include <objidl.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chart/png.h"
#include "text/file_name.h"

namespace dsr {
namespace {

namespace gp = Gdiplus;

// The faces asked for, first found first: Windows' own Chinese faces, then
// those of other systems (Wine draws with the system's fonts).
constexpr const wchar_t* kFaces[] = {L"Microsoft YaHei", L"Noto Sans CJK SC",  L"SimHei",
                                     L"SimSun",          L"WenQuanYi Zen Hei", L"Arial"};

// The height of a capital over the font's pixel size, for centring on a line.
constexpr double kCapHeight = 0.72;

const gp::Color kText(255, 0x33, 0x33, 0x33);
const gp::Color kFrame(255, 0x88, 0x88, 0x88);
const gp::Color kGrid(255, 0xE4, 0xE4, 0xE4);

gp::Color ColourOf(std::uint32_t rgb) {
  return gp::Color(255, static_cast<BYTE>(rgb >> 16 & 0xFF), static_cast<BYTE>(rgb >> 8 & 0xFF),
                   static_cast<BYTE>(rgb & 0xFF));
}

std::wstring W(const std::string& utf8) { return PathOf(utf8).wstring(); }

gp::PointF P(double x, double y) {
  return gp::PointF(static_cast<gp::REAL>(x), static_cast<gp::REAL>(y));
}

// Text in the chart's face at a pixel size, drawn by its baseline.
class Writer {
 public:
  Writer(gp::Graphics& g, const gp::FontFamily& family) : g_(g), family_(family) {
    format_.SetFormatFlags(format_.GetFormatFlags() | gp::StringFormatFlagsMeasureTrailingSpaces);
  }
  void Use(int pixels, bool bold) {
    style_ = bold ? gp::FontStyleBold : gp::FontStyleRegular;
    font_ =
        std::make_unique<gp::Font>(&family_, static_cast<gp::REAL>(pixels), style_, gp::UnitPixel);
    ascent_ =
        pixels * static_cast<double>(family_.GetCellAscent(style_)) / family_.GetEmHeight(style_);
  }
  double Width(const std::wstring& text) {
    gp::RectF box;
    g_.MeasureString(text.c_str(), static_cast<INT>(text.size()), font_.get(), P(0, 0), &format_,
                     &box);
    return box.Width;
  }
  void Draw(const std::wstring& text, double x, double baseline, const gp::Color& colour) {
    gp::SolidBrush brush(colour);
    g_.DrawString(text.c_str(), static_cast<INT>(text.size()), font_.get(),
                  P(x, baseline - ascent_), &format_, &brush);
  }

 private:
  gp::Graphics& g_;
  const gp::FontFamily& family_;
  gp::StringFormat format_{gp::StringFormat::GenericTypographic()};
  std::unique_ptr<gp::Font> font_;
  INT style_ = gp::FontStyleRegular;
  double ascent_ = 0;
};

void Line(gp::Graphics& g, const gp::Pen& pen, double x1, double y1, double x2, double y2) {
  g.DrawLine(&pen, P(x1, y1), P(x2, y2));
}

void PaintPanel(gp::Graphics& g, Writer& text, const ChartLayout& layout, const ChartPanel& panel) {
  const gp::Pen grid(kGrid, 1);
  for (const ChartTick& t : panel.valueTicks) Line(g, grid, panel.left, t.at, panel.right, t.at);
  for (const ChartTick& t : layout.timeTicks) Line(g, grid, t.at, panel.top, t.at, panel.bottom);
  const gp::Pen frame(kFrame, 1);
  g.DrawRectangle(&frame, static_cast<gp::REAL>(panel.left), static_cast<gp::REAL>(panel.top),
                  static_cast<gp::REAL>(panel.right - panel.left),
                  static_cast<gp::REAL>(panel.bottom - panel.top));
  text.Use(12, false);
  for (const ChartTick& t : panel.valueTicks) {
    const std::wstring label = W(t.label);
    text.Draw(label, panel.left - 8 - text.Width(label), t.at + kCapHeight * 12 / 2, kText);
  }
  text.Use(14, true);
  text.Draw(W(panel.caption), panel.left, panel.top - 10, kText);
}

void PaintLines(gp::Graphics& g, const ChartSeries& series,
                std::span<const std::optional<ChartPoint>> points) {
  gp::Pen pen(ColourOf(series.rgb), 2);
  pen.SetLineCap(gp::LineCapRound, gp::LineCapRound, gp::DashCapRound);
  pen.SetLineJoin(gp::LineJoinRound);
  for (const std::vector<ChartPoint>& run : ChartRuns(points)) {
    if (run.size() < 2) continue;
    std::vector<gp::PointF> line;
    for (const ChartPoint& c : run) line.push_back(P(c.x, c.y));
    g.DrawLines(&pen, line.data(), static_cast<INT>(line.size()));
  }
  // A dot on every reading, so that a reading between two gaps shows too.
  gp::SolidBrush dot(ColourOf(series.rgb));
  for (const std::optional<ChartPoint>& c : points) {
    if (c)
      g.FillEllipse(&dot, static_cast<gp::REAL>(c->x - 3.5), static_cast<gp::REAL>(c->y - 3.5),
                    7.0f, 7.0f);
  }
}

void PaintChart(gp::Graphics& g, Writer& text, const ChartLayout& layout) {
  g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
  g.SetTextRenderingHint(gp::TextRenderingHintAntiAliasGridFit);
  g.Clear(gp::Color(255, 255, 255, 255));

  text.Use(20, true);
  const std::wstring title = W(layout.title);
  text.Draw(title, (layout.width - text.Width(title)) / 2, layout.titleBaseline, kText);

  // The legend: a stroke of each colour and the rating's name, centred.
  constexpr double kStroke = 28;
  constexpr double kGap = 6;
  constexpr double kSpacing = 32;
  text.Use(14, false);
  double width = 0;
  for (const ChartSeries& s : layout.series)
    width += kStroke + kGap + text.Width(W(s.name)) + kSpacing;
  double x = (layout.width - (width - kSpacing)) / 2;
  const double middle = layout.legendBaseline - kCapHeight * 14 / 2;
  for (const ChartSeries& s : layout.series) {
    gp::Pen stroke(ColourOf(s.rgb), 3);
    stroke.SetLineCap(gp::LineCapRound, gp::LineCapRound, gp::DashCapRound);
    Line(g, stroke, x, middle, x + kStroke, middle);
    const std::wstring name = W(s.name);
    text.Draw(name, x + kStroke + kGap, layout.legendBaseline, kText);
    x += kStroke + kGap + text.Width(name) + kSpacing;
  }

  PaintPanel(g, text, layout, layout.scores);
  PaintPanel(g, text, layout, layout.raters);

  text.Use(12, false);
  for (const ChartTick& t : layout.timeTicks) {
    const std::wstring label = W(t.label);
    const double w = text.Width(label);
    const double left = std::clamp(t.at - w / 2, 0.0, std::max(0.0, layout.width - w));
    text.Draw(label, left, layout.timeLabelBaseline, kText);
  }
  for (const ChartSeries& s : layout.series) {
    PaintLines(g, s, s.scores);
    PaintLines(g, s, s.raters);
  }
}

// The class identifier of GDI+'s PNG encoder.
std::optional<CLSID> PngEncoder() {
  UINT count = 0;
  UINT size = 0;
  if (gp::GetImageEncodersSize(&count, &size) != gp::Ok || size == 0) return std::nullopt;
  std::vector<BYTE> room(size);
  auto* codecs = reinterpret_cast<gp::ImageCodecInfo*>(room.data());
  if (gp::GetImageEncoders(count, size, codecs) != gp::Ok) return std::nullopt;
  for (UINT i = 0; i < count; ++i) {
    if (codecs[i].MimeType != nullptr && std::wstring(codecs[i].MimeType) == L"image/png") {
      return codecs[i].Clsid;
    }
  }
  return std::nullopt;
}

// The bytes of a memory stream.
bool StreamBytes(IStream* stream, std::string& bytes) {
  STATSTG stat{};
  if (stream->Stat(&stat, STATFLAG_NONAME) != S_OK) return false;
  LARGE_INTEGER start{};
  if (stream->Seek(start, STREAM_SEEK_SET, nullptr) != S_OK) return false;
  bytes.resize(static_cast<std::size_t>(stat.cbSize.QuadPart));
  ULONG read = 0;
  return stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read) == S_OK &&
         read == bytes.size();
}

std::string Paint(const ChartLayout& layout, std::string& png) {
  std::unique_ptr<gp::FontFamily> family;
  for (const wchar_t* face : kFaces) {
    family = std::make_unique<gp::FontFamily>(face);
    if (family->GetLastStatus() == gp::Ok) break;
    family.reset();
  }
  if (!family) family.reset(gp::FontFamily::GenericSansSerif()->Clone());
  gp::Bitmap bitmap(layout.width, layout.height, PixelFormat24bppRGB);
  if (bitmap.GetLastStatus() != gp::Ok) return "cannot draw charts: no image of its size";
  {
    gp::Graphics g(&bitmap);
    Writer text(g, *family);
    PaintChart(g, text, layout);
  }
  const std::optional<CLSID> encoder = PngEncoder();
  if (!encoder) return "cannot draw charts: GDI+ has no PNG encoder";
  IStream* stream = nullptr;
  if (CreateStreamOnHGlobal(nullptr, TRUE, &stream) != S_OK)
    return "cannot draw charts: out of memory";
  const bool saved = bitmap.Save(stream, &*encoder, nullptr) == gp::Ok && StreamBytes(stream, png);
  stream->Release();
  return saved ? std::string() : "cannot draw charts: the image could not be encoded";
}

}  // namespace

std::string PaintChartPng(const ChartLayout& layout, std::string& png) {
  gp::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (gp::GdiplusStartup(&token, &input, nullptr) != gp::Ok)
    return "cannot draw charts: GDI+ did not start";
  std::string error = Paint(layout, png);
  gp::GdiplusShutdown(token);
  return error;
}

}  // namespace dsr
