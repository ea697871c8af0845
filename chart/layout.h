// The history chart's geometry, worked out without drawing: the canvas, the
// title, the score panel and the rater-count panel with their scales and
// ticks, the time axis, and where each kept reading's points fall. The
// painting (draw.h, through the module) only follows it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chart/format.h"
#include "history/reading.h"
#include "ratings/dsr.h"

namespace dsr {

// A place on the canvas, in pixels from its top-left corner.
struct ChartPoint {
  double x = 0;
  double y = 0;
};

// A tick of an axis: its place (y on a value axis, x on the time axis) and
// its label (UTF-8).
struct ChartTick {
  double at = 0;
  std::string label;
};

// A round range of values and the step of its ticks: `low` and `high` are
// whole multiples of `step`.
struct ChartScale {
  double low = 0;
  double high = 1;
  double step = 1;
};

// The round scale of data from `least` to `most`: a step of 1, 2 or 5 times a
// power of ten, not below `minStep`, with at most `maxIntervals` steps from
// `low` to `high`. Data narrower than `minSpan` is widened to it about its
// middle first, so that a flat line still gets a visible range. Kept within
// `floor` and `ceiling`, which must be multiples of every step used.
ChartScale RoundScale(double least, double most, double minStep, double minSpan, int maxIntervals,
                      double floor, double ceiling);

// One panel: its frame, its caption above it and its value scale, with the
// ticks already placed.
struct ChartPanel {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  std::string caption;  // UTF-8
  ChartScale scale;
  std::vector<ChartTick> valueTicks;
};

// One rating's two lines. The points are one per kept reading, oldest first,
// with no value where that rating was not read: the lines break there.
struct ChartSeries {
  std::string name;   // UTF-8
  std::uint32_t rgb;  // 0xRRGGBB
  std::vector<std::optional<ChartPoint>> scores;
  std::vector<std::optional<ChartPoint>> raters;
};

struct ChartLayout {
  int width = 0;
  int height = 0;
  std::string title;  // UTF-8: the account and the time span
  double titleBaseline = 0;
  double legendBaseline = 0;
  ChartPanel scores;
  ChartPanel raters;
  // The time axis, shared by both panels; labels go under the lower one.
  std::vector<ChartTick> timeTicks;
  double timeLabelBaseline = 0;
  std::array<ChartSeries, kDsrDimensions.size()> series;
};

// Whether `layout` draws any reading: none does when every reading in it
// failed.
bool DrawsAnyReading(const ChartLayout& layout);

// The chart of one account's kept readings, oldest first (`rows` not empty).
ChartLayout LayOutChart(std::string_view account, std::span<const HistoryRow> rows);

// The width of the UTF-8 `text` in half-width units, a wide (East Asian)
// character counting two: what the layout shortens the title by, and what a
// drawing that cannot measure its face (SVG) places text by.
int WidthUnits(std::string_view utf8);

// The runs of points that a line joins: the points in order, split wherever
// one is missing. A run may hold a single point.
std::vector<std::vector<ChartPoint>> ChartRuns(std::span<const std::optional<ChartPoint>> points);

}  // namespace dsr
