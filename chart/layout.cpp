// The history chart's geometry: scales, ticks and points.
#include "chart/layout.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

#include "history/utc_time.h"
#include "text/gbk.h"
#include "text/numbers.h"

namespace dsr {
namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 720;
// An account's name in the title takes at most this width, in half-width
// characters, so that the time span beside it always shows.
constexpr int kTitleAccountUnits = 48;
// The data's points stay this far inside a panel's edges.
constexpr double kInset = 12;
// Time labels are about 80 pixels wide: at most this many fit under a panel.
constexpr int kMaxTimeTicks = 10;

constexpr std::array<std::uint32_t, kDsrDimensions.size()> kColours = {0xD62728, 0x1F77B4,
                                                                       0x2CA02C};

constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86400;

// A plain decimal ("4.82", "1234"): digits, then optionally a point and
// digits; no value for anything else.
std::optional<double> PlainDecimal(std::string_view t) {
  if (!IsPlainDecimal(t) || t.substr(0, t.find('.')).size() > 15) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return value;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && a < 0); }

// "YYYY-MM-DD HH:MM", or shorter as `form` asks.
enum class TimeForm { Minute, Day, Month, Year };
std::string TimeLabel(std::int64_t seconds, TimeForm form, bool withYear = true) {
  const std::int64_t days = FloorDiv(seconds, kDay);
  const std::int64_t inDay = seconds - days * kDay;
  const CivilDay c = CivilDayOf(days);
  char text[48];
  switch (form) {
    case TimeForm::Minute:
      if (withYear) {
        std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d", c.year, c.month, c.day,
                      static_cast<int>(inDay / kHour), static_cast<int>(inDay % kHour / kMinute));
      } else {
        std::snprintf(text, sizeof text, "%02u-%02u %02d:%02d", c.month, c.day,
                      static_cast<int>(inDay / kHour), static_cast<int>(inDay % kHour / kMinute));
      }
      break;
    case TimeForm::Day:
      std::snprintf(text, sizeof text, "%04d-%02u-%02u", c.year, c.month, c.day);
      break;
    case TimeForm::Month:
      std::snprintf(text, sizeof text, "%04d-%02u", c.year, c.month);
      break;
    case TimeForm::Year:
      std::snprintf(text, sizeof text, "%04d", c.year);
      break;
  }
  return text;
}

// The ticks of the time axis over [from, to] (seconds): at round times (whole
// minutes, hours, midnights, Mondays, first days of a month or a year), the
// finest step that gives at most kMaxTimeTicks of them.
std::vector<std::int64_t> MonthTickSeconds(std::int64_t from, std::int64_t to, TimeForm& form);

std::vector<std::int64_t> TimeTickSeconds(std::int64_t from, std::int64_t to, TimeForm& form) {
  struct FixedStep {
    std::int64_t seconds;
    std::int64_t offset;  // a tick falls where (t - offset) is a multiple of `seconds`
    TimeForm form;
  };
  // 1970-01-05 was a Monday.
  constexpr std::int64_t kMonday = 4 * kDay;
  constexpr FixedStep kSteps[] = {
      {kMinute, 0, TimeForm::Minute},
      {5 * kMinute, 0, TimeForm::Minute},
      {10 * kMinute, 0, TimeForm::Minute},
      {15 * kMinute, 0, TimeForm::Minute},
      {30 * kMinute, 0, TimeForm::Minute},
      {kHour, 0, TimeForm::Minute},
      {2 * kHour, 0, TimeForm::Minute},
      {3 * kHour, 0, TimeForm::Minute},
      {6 * kHour, 0, TimeForm::Minute},
      {12 * kHour, 0, TimeForm::Minute},
      {kDay, 0, TimeForm::Day},
      {2 * kDay, 0, TimeForm::Day},
      {7 * kDay, kMonday, TimeForm::Day},
      {14 * kDay, kMonday, TimeForm::Day},
  };
  std::vector<std::int64_t> ticks;
  for (const FixedStep& s : kSteps) {
    const std::int64_t first =
        (FloorDiv(from - s.offset - 1, s.seconds) + 1) * s.seconds + s.offset;
    if (first <= to && (to - first) / s.seconds + 1 > kMaxTimeTicks) continue;
    for (std::int64_t t = first; t <= to; t += s.seconds) ticks.push_back(t);
    form = s.form;
    return ticks;
  }
  return MonthTickSeconds(from, to, form);
}

// The ticks of TimeTickSeconds at first days of every n-th month, then of
// every n-th year; none when even 100 years give too many.
std::vector<std::int64_t> MonthTickSeconds(std::int64_t from, std::int64_t to, TimeForm& form) {
  std::vector<std::int64_t> ticks;
  const CivilDay start = CivilDayOf(FloorDiv(from, kDay));
  for (const int months : {1, 2, 3, 6, 12, 24, 60, 120, 240, 600, 1200}) {
    ticks.clear();
    int year = start.year;
    int month = static_cast<int>(start.month);  // 1..12
    for (;;) {
      const int index = year * 12 + month - 1;
      if (index % months == 0) {
        const std::int64_t t = DaysOf({year, static_cast<unsigned>(month), 1}) * kDay;
        if (t > to) break;
        if (t >= from) ticks.push_back(t);
        if (static_cast<int>(ticks.size()) > kMaxTimeTicks) break;
      }
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
    if (static_cast<int>(ticks.size()) <= kMaxTimeTicks) {
      form = months < 12 ? TimeForm::Month : TimeForm::Year;
      return ticks;
    }
  }
  ticks.clear();
  return ticks;
}

// The decimals a step of `step` needs to show.
int DecimalsOf(double step) { return step >= 1 ? 0 : step >= 0.1 ? 1 : step >= 0.01 ? 2 : 3; }

// A tick's value as a Chinese reader writes it: counts from ten thousand on
// in 万 (2000000 is 200万, 12000 is 1.2万), as many decimals as the step needs.
std::string ValueLabel(double value, double step) {
  char text[64];
  if (step >= 1 && std::abs(value) >= 10000) {
    std::snprintf(text, sizeof text, "%.*f", DecimalsOf(step / 10000), value / 10000);
    return text + GbkToUtf8("万");
  }
  std::snprintf(text, sizeof text, "%.*f", DecimalsOf(step), value);
  return text;
}

// The length of the UTF-8 character that begins with `lead`, and its width
// in units: a wide (East Asian, from U+1000) character counts two.
std::size_t CharacterLength(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}
int CharacterUnits(unsigned char lead) { return lead >= 0xE1 ? 2 : 1; }

// At most `units` of width of the UTF-8 `text`; cut with "…" where it is
// longer.
std::string Shortened(std::string_view text, int units) {
  int used = 0;
  std::size_t cut = 0;  // where the text is cut if it is too long
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = CharacterLength(lead);
    used += CharacterUnits(lead);
    if (used <= units - 1) cut = std::min(text.size(), i + length);
    if (used > units) return std::string(text.substr(0, cut)) + "\xE2\x80\xA6";  // …
    i += length;
  }
  return std::string(text);
}

// The panel's value ticks, placed on its frame.
// Where `value` lies on the panel: its scale spans the frame less an inset
// at the top and the bottom, so that no line is drawn on the frame itself.
double YOf(const ChartPanel& panel, double value) {
  const ChartScale& s = panel.scale;
  const double bottom = panel.bottom - kInset;
  const double top = panel.top + kInset;
  return bottom - (value - s.low) / (s.high - s.low) * (bottom - top);
}

void PlaceValueTicks(ChartPanel& panel) {
  const ChartScale& s = panel.scale;
  const auto first = static_cast<std::int64_t>(std::llround(s.low / s.step));
  const auto last = static_cast<std::int64_t>(std::llround(s.high / s.step));
  for (std::int64_t k = first; k <= last; ++k) {
    const double value = static_cast<double>(k) * s.step;
    panel.valueTicks.push_back({YOf(panel, value), ValueLabel(value, s.step)});
  }
}

}  // namespace

int WidthUnits(std::string_view utf8) {
  int units = 0;
  for (std::size_t i = 0; i < utf8.size();
       i += CharacterLength(static_cast<unsigned char>(utf8[i]))) {
    units += CharacterUnits(static_cast<unsigned char>(utf8[i]));
  }
  return units;
}

namespace {

// 10 to the power `n`, correctly rounded on every system (std::pow is not
// everywhere): a power up to 10^22 is exact, and its reciprocal is one
// rounding from it.
double PowerOfTen(int n) {
  double power = 1;
  for (int i = 0; i < std::abs(n); ++i) power *= 10;
  return n < 0 ? 1 / power : power;
}

}  // namespace

ChartScale RoundScale(double least, double most, double minStep, double minSpan, int maxIntervals,
                      double floor, double ceiling) {
  if (most - least < minSpan) {
    const double middle = (least + most) / 2;
    least = middle - minSpan / 2;
    most = middle + minSpan / 2;
    if (least < floor) {
      most += floor - least;
      least = floor;
    }
    if (most > ceiling) {
      least -= most - ceiling;
      most = ceiling;
    }
    least = std::max(least, floor);
  }
  // Steps of 1, 2 and 5 times a power of ten, from the least allowed one up.
  constexpr double kEpsilon = 1e-9;
  double decade = PowerOfTen(static_cast<int>(std::floor(std::log10(minStep) + kEpsilon)));
  ChartScale scale;
  for (int i = 0; i < 64; ++i) {
    for (const double mantissa : {1.0, 2.0, 5.0}) {
      const double step = mantissa * decade;
      if (step < minStep * (1 - kEpsilon)) continue;
      double low = std::floor(least / step + kEpsilon) * step;
      double high = std::ceil(most / step - kEpsilon) * step;
      low = std::max(low, floor);
      high = std::min(high, ceiling);
      if (high <= low) high = low + step;
      scale = {low, high, step};
      if (std::llround((high - low) / step) <= maxIntervals) return scale;
    }
    decade *= 10;
  }
  return scale;
}

namespace {

// The readings' times and values, as the chart places them; a row whose time
// cannot be read counts as a reading of nothing.
struct ChartData {
  std::vector<std::optional<std::int64_t>> times;
  std::array<std::vector<std::optional<double>>, kDsrDimensions.size()> scores;
  std::array<std::vector<std::optional<double>>, kDsrDimensions.size()> raters;
  std::optional<std::int64_t> first, last;
};

ChartData ReadChartData(std::span<const HistoryRow> rows) {
  ChartData d;
  for (const HistoryRow& row : rows) {
    const std::optional<std::int64_t> t = UtcSeconds(row.time);
    d.times.push_back(t);
    if (t) {
      d.first = d.first ? std::min(*d.first, *t) : *t;
      d.last = d.last ? std::max(*d.last, *t) : *t;
    }
    for (std::size_t i = 0; i < kDsrDimensions.size(); ++i) {
      const DsrReading& r = row.result.ratings[i].reading;
      const bool read = t && row.result.ratingFailures[i].empty();
      std::optional<double> score = read ? PlainDecimal(r.score) : std::nullopt;
      if (score && *score > 5) score.reset();
      d.scores[i].push_back(score);
      d.raters[i].push_back(read ? PlainDecimal(r.raterCount) : std::nullopt);
    }
  }
  return d;
}

// The least and the most of every value of `series`; the fallbacks when
// there is none.
std::pair<double, double> ValueRange(
    const std::array<std::vector<std::optional<double>>, kDsrDimensions.size()>& series,
    double fallbackLeast, double fallbackMost) {
  double least = std::numeric_limits<double>::infinity();
  double most = -least;
  for (const auto& values : series) {
    for (const std::optional<double>& v : values) {
      if (!v) continue;
      least = std::min(least, *v);
      most = std::max(most, *v);
    }
  }
  if (least > most) return {fallbackLeast, fallbackMost};
  return {least, most};
}

// The time axis: the readings' span, at least an hour wide, across the
// panels' width less their insets.
struct TimeAxis {
  std::int64_t from = 0, to = 0;
  double left = 0, right = 0;

  double X(std::int64_t t) const {
    return left + static_cast<double>(t - from) / static_cast<double>(to - from) * (right - left);
  }
};

TimeAxis TimeAxisOf(const ChartData& d, const ChartPanel& panel) {
  TimeAxis axis{d.first.value_or(0), d.last.value_or(0), panel.left + kInset, panel.right - kInset};
  if (axis.to - axis.from < kHour) {
    const std::int64_t middle = axis.from + (axis.to - axis.from) / 2;
    axis.from = middle - kHour / 2;
    axis.to = axis.from + kHour;
  }
  return axis;
}

// Each rating's points in both panels, one per reading.
void PlaceSeries(const ChartData& d, const TimeAxis& axis, ChartLayout& layout) {
  for (std::size_t i = 0; i < kDsrDimensions.size(); ++i) {
    ChartSeries& s = layout.series[i];
    s.name = GbkToUtf8(kDsrDimensions[i].marker);
    s.rgb = kColours[i];
    for (std::size_t k = 0; k < d.times.size(); ++k) {
      const auto at = [&](const ChartPanel& panel, const std::optional<double>& v) {
        return v ? std::optional<ChartPoint>(ChartPoint{axis.X(*d.times[k]), YOf(panel, *v)})
                 : std::nullopt;
      };
      s.scores.push_back(at(layout.scores, d.scores[i][k]));
      s.raters.push_back(at(layout.raters, d.raters[i][k]));
    }
  }
}

}  // namespace

bool DrawsAnyReading(const ChartLayout& layout) {
  for (const ChartSeries& s : layout.series) {
    for (const auto* points : {&s.scores, &s.raters}) {
      for (const auto& p : *points) {
        if (p) return true;
      }
    }
  }
  return false;
}

ChartLayout LayOutChart(std::string_view account, std::span<const HistoryRow> rows) {
  ChartLayout layout;
  layout.width = kWidth;
  layout.height = kHeight;
  layout.titleBaseline = 34;
  layout.legendBaseline = 68;
  layout.scores = {90, 100, kWidth - 30, 440, GbkToUtf8("评分"), {}, {}};
  layout.raters = {90, 490, kWidth - 30, 670, GbkToUtf8("评价人数"), {}, {}};
  layout.timeLabelBaseline = 692;
  const ChartData d = ReadChartData(rows);

  // The title: the account and the span of the readings.
  // Room for the span beside even the longest account name.
  layout.title = Shortened(account, kTitleAccountUnits) + GbkToUtf8("  店铺评分  ");
  if (d.first) {
    layout.title += TimeLabel(*d.first, TimeForm::Minute) + GbkToUtf8(" 至 ") +
                    TimeLabel(*d.last, TimeForm::Minute) + " (UTC)";
  }

  const TimeAxis axis = TimeAxisOf(d, layout.scores);
  TimeForm form = TimeForm::Day;
  for (const std::int64_t t : TimeTickSeconds(axis.from, axis.to, form)) {
    // Ticks under a day apart name their day without the year (in the title).
    layout.timeTicks.push_back({axis.X(t), TimeLabel(t, form, false)});
  }

  // The value scales, from every rating's values.
  const auto [scoreLeast, scoreMost] = ValueRange(d.scores, 4.5, 5.0);
  layout.scores.scale = RoundScale(scoreLeast, scoreMost, 0.01, 0.04, 6, 0, 5);
  const auto [ratersLeast, ratersMost] = ValueRange(d.raters, 0, 10);
  layout.raters.scale =
      RoundScale(ratersLeast, ratersMost, 1, 10, 5, 0, std::numeric_limits<double>::infinity());
  PlaceValueTicks(layout.scores);
  PlaceValueTicks(layout.raters);
  PlaceSeries(d, axis, layout);
  return layout;
}

}  // namespace dsr
