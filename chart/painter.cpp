// The chart module, dsrscope-chart.so: the history chart painted with
// QPainter into a QImage, on Qt's offscreen platform, and encoded as PNG in
// memory. Its one exported symbol is the entry point.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <optional>
#include <type_traits>

#include "chart/module.h"

namespace dsr {
namespace {

QString Q(const std::string& utf8) { return QString::fromUtf8(utf8.data(), std::ssize(utf8)); }

QFont ChartFont(int pixels, bool bold = false) {
  QFont font;
  // Chinese text in a face that has it; Qt falls back per character when
  // none of these is installed.
  font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK JP"),
                    QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("sans-serif")});
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

const QColor kText(0x33, 0x33, 0x33);
const QColor kFrame(0x88, 0x88, 0x88);
const QColor kGrid(0xE4, 0xE4, 0xE4);

void PaintPanel(QPainter& p, const ChartLayout& layout, const ChartPanel& panel) {
  const QRectF frame(QPointF(panel.left, panel.top), QPointF(panel.right, panel.bottom));
  p.setPen(QPen(kGrid, 1));
  for (const ChartTick& t : panel.valueTicks) {
    p.drawLine(QPointF(panel.left, t.at), QPointF(panel.right, t.at));
  }
  for (const ChartTick& t : layout.timeTicks) {
    p.drawLine(QPointF(t.at, panel.top), QPointF(t.at, panel.bottom));
  }
  p.setPen(QPen(kFrame, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(frame);

  p.setFont(ChartFont(12));
  const QFontMetricsF metrics(p.font());
  p.setPen(kText);
  for (const ChartTick& t : panel.valueTicks) {
    const QString label = Q(t.label);
    p.drawText(
        QPointF(panel.left - 8 - metrics.horizontalAdvance(label), t.at + metrics.capHeight() / 2),
        label);
  }
  p.setFont(ChartFont(14, true));
  p.drawText(QPointF(panel.left, panel.top - 10), Q(panel.caption));
}

void PaintLines(QPainter& p, const ChartSeries& series,
                std::span<const std::optional<ChartPoint>> points) {
  const QColor colour(QRgb(series.rgb));
  p.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  for (const std::vector<ChartPoint>& run : ChartRuns(points)) {
    if (run.size() < 2) continue;
    QPolygonF line;
    for (const ChartPoint& c : run) line << QPointF(c.x, c.y);
    p.drawPolyline(line);
  }
  // A dot on every reading, so that a reading between two gaps shows too.
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  for (const std::optional<ChartPoint>& c : points) {
    if (c) p.drawEllipse(QPointF(c->x, c->y), 3.5, 3.5);
  }
}

void PaintChart(QPainter& p, const ChartLayout& layout) {
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(QRectF(0, 0, layout.width, layout.height), Qt::white);

  p.setPen(kText);
  p.setFont(ChartFont(20, true));
  const QString title = Q(layout.title);
  p.drawText(QPointF((layout.width - QFontMetricsF(p.font()).horizontalAdvance(title)) / 2,
                     layout.titleBaseline),
             title);

  // The legend: a stroke of each colour and the rating's name, centred.
  constexpr double kStroke = 28;
  constexpr double kGap = 6;
  constexpr double kSpacing = 32;
  p.setFont(ChartFont(14));
  const QFontMetricsF legend(p.font());
  double width = 0;
  for (const ChartSeries& s : layout.series) {
    width += kStroke + kGap + legend.horizontalAdvance(Q(s.name)) + kSpacing;
  }
  double x = (layout.width - (width - kSpacing)) / 2;
  const double middle = layout.legendBaseline - legend.capHeight() / 2;
  for (const ChartSeries& s : layout.series) {
    const QColor colour(QRgb(s.rgb));
    p.setPen(QPen(colour, 3.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(x, middle), QPointF(x + kStroke, middle));
    p.setPen(kText);
    p.drawText(QPointF(x + kStroke + kGap, layout.legendBaseline), Q(s.name));
    x += kStroke + kGap + legend.horizontalAdvance(Q(s.name)) + kSpacing;
  }

  PaintPanel(p, layout, layout.scores);
  PaintPanel(p, layout, layout.raters);

  p.setFont(ChartFont(12));
  const QFontMetricsF metrics(p.font());
  p.setPen(kText);
  for (const ChartTick& t : layout.timeTicks) {
    const QString label = Q(t.label);
    const double w = metrics.horizontalAdvance(label);
    const double left = std::clamp(t.at - w / 2, 0.0, std::max(0.0, layout.width - w));
    p.drawText(QPointF(left, layout.timeLabelBaseline), label);
  }

  for (const ChartSeries& s : layout.series) {
    PaintLines(p, s, s.scores);
    PaintLines(p, s, s.raters);
  }
}

// Qt's debug notes and warnings (such as the offscreen platform's start-up
// remarks) are not the command's messages; what is worse goes on to the
// handler before.
QtMessageHandler previousHandler = nullptr;
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) previousHandler(type, context, message);
}

// The process's QGuiApplication, or one of its own on the offscreen platform
// for as long as this lives: text needs one, a display is never needed.
class OffscreenGui {
 public:
  OffscreenGui() {
    if (QCoreApplication::instance() != nullptr) return;
    previousHandler = qInstallMessageHandler(QuietHandler);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app_.emplace(argc_, argv_);
  }
  ~OffscreenGui() {
    if (!app_) return;
    app_.reset();
    qInstallMessageHandler(previousHandler);
  }
  OffscreenGui(const OffscreenGui&) = delete;
  OffscreenGui& operator=(const OffscreenGui&) = delete;

 private:
  int argc_ = 1;
  char name_[13] = "dsrscope-cli";
  char* argv_[2] = {name_, nullptr};
  std::optional<QGuiApplication> app_;
};

// The chart as PNG bytes, or no value.
std::optional<QByteArray> EncodePng(const ChartLayout& layout) {
  const OffscreenGui gui;
  QImage image(layout.width, layout.height, QImage::Format_RGB32);
  QPainter painter(&image);
  PaintChart(painter, layout);
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return std::nullopt;
  return bytes;
}

}  // namespace
}  // namespace dsr

extern "C" __attribute__((visibility("default"))) int dsr_chart_png(unsigned version,
                                                                    std::size_t layoutSize,
                                                                    const dsr::ChartLayout* layout,
                                                                    std::string* png,
                                                                    std::string* error) {
  static_assert(std::is_same_v<decltype(dsr_chart_png), dsr::ChartEntry>);
  if (version != dsr::kChartModuleVersion || layoutSize != sizeof(dsr::ChartLayout)) {
    *error = "cannot draw charts: the chart module belongs to another build of dsrscope-cli";
    return 1;
  }
  const std::optional<QByteArray> bytes = dsr::EncodePng(*layout);
  if (!bytes) {
    *error = "cannot draw charts: the image could not be made";
    return 1;
  }
  png->assign(bytes->constData(), static_cast<std::size_t>(bytes->size()));
  return 0;
}
