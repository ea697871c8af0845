// Reading the three ratings out of a rating page, and their result lines.
#include "ratings/dsr.h"

#include "text/between.h"

namespace dsr {
namespace {

constexpr std::string_view kBlockEnd = "人";
constexpr std::string_view kRaterCountLeft = "共<span>";
constexpr std::string_view kRaterCountRight = "</span>";
constexpr std::string_view kScoreLeft = "title=\"";
constexpr std::string_view kScoreRight = "分";
constexpr std::string_view kComparisonEnd = "/strong";
constexpr std::string_view kHigherTest = "店铺得分-同行业平均分";
constexpr std::string_view kOverLeft = " over\">";
constexpr std::string_view kLowerLeft = " lower\">";
constexpr std::string_view kValueRight = "<";
constexpr std::string_view kHigherPrefix = "高于同行业";
constexpr std::string_view kLowerPrefix = "低于同行业";

// The part of `rest` before the first occurrence of `right`, searched from the
// first byte of `rest`; empty when it does not occur.
std::string_view Before(std::string_view rest, std::string_view right) {
  const int q = PositionOf(rest, right);
  if (q == -1) return {};
  return rest.substr(0, static_cast<std::size_t>(q) - 1);
}

}  // namespace

const DsrDimensionRow& DimensionRow(DsrDimension dimension) {
  for (const DsrDimensionRow& row : kDsrDimensions) {
    if (row.dimension == dimension) return row;
  }
  return kDsrDimensions[0];
}

DsrReading ExtractDsrReading(std::string_view page, DsrDimension dimension) {
  const std::string_view marker = DimensionRow(dimension).marker;
  // Both blocks run from the end of the first occurrence of the marker; the
  // page is searched for it once. The page ends at its first zero byte, which
  // then lies inside `rest` and ends the searches there too.
  std::string_view dimensionBlock;
  std::string_view comparisonBlock;
  const int p = PositionOf(page, marker);
  if (p != -1) {
    const std::string_view rest = page.substr(static_cast<std::size_t>(p) - 1 + marker.size());
    dimensionBlock = Before(rest, kBlockEnd);
    comparisonBlock = Before(rest, kComparisonEnd);
  }

  DsrReading reading;
  reading.raterCount = TextBetween(dimensionBlock, kRaterCountLeft, kRaterCountRight);
  reading.score = TextBetween(dimensionBlock, kScoreLeft, kScoreRight);
  if (PositionOf(comparisonBlock, kHigherTest) != -1) {
    reading.direction = Direction::Higher;
    reading.percentage = TextBetween(comparisonBlock, kOverLeft, kValueRight);
  } else {
    reading.direction = Direction::Lower;
    reading.percentage = TextBetween(comparisonBlock, kLowerLeft, kValueRight);
  }
  return reading;
}

Text ComparisonText(const DsrReading& reading) {
  return Join(
      {reading.direction == Direction::Higher ? kHigherPrefix : kLowerPrefix, reading.percentage});
}

Text FormatReadingLine(const DsrReading& reading) {
  return Join({reading.score, "分--", reading.raterCount, "人--", ComparisonText(reading)});
}

namespace {

const SessionFieldsRow& FieldsRow(DsrDimension dimension) {
  for (const SessionFieldsRow& row : kSessionFields) {
    if (row.dimension == dimension) return row;
  }
  return kSessionFields[0];
}

}  // namespace

std::array<Text*, 2 * kSessionFields.size()> SessionFields(SessionReadings& readings) {
  std::array<Text*, 2 * kSessionFields.size()> fields{};
  for (std::size_t i = 0; i < kSessionFields.size(); ++i) {
    fields[2 * i] = &(readings.*kSessionFields[i].raterCount);
    fields[2 * i + 1] = &(readings.*kSessionFields[i].score);
  }
  return fields;
}

Text& RaterCountOf(SessionReadings& readings, DsrDimension dimension) {
  return readings.*FieldsRow(dimension).raterCount;
}

const Text& RaterCountOf(const SessionReadings& readings, DsrDimension dimension) {
  return RaterCountOf(const_cast<SessionReadings&>(readings), dimension);
}

Text& ScoreOf(SessionReadings& readings, DsrDimension dimension) {
  return readings.*FieldsRow(dimension).score;
}

const Text& ScoreOf(const SessionReadings& readings, DsrDimension dimension) {
  return ScoreOf(const_cast<SessionReadings&>(readings), dimension);
}

}  // namespace dsr
