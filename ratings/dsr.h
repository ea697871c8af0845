// The three Detailed Seller Ratings: their page markers, reading one of them
// out of a rating page, its result line, and the texts kept between a query
// and a calculation.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "text/text.h"

namespace dsr {

// The three ratings, in their fixed order.
enum class DsrDimension { Description, Service, Shipping };

// What binds a rating to its page marker.
struct DsrDimensionRow {
  DsrDimension dimension;
  // GBK text that precedes the rating's values on the rating page.
  std::string_view marker;
};

inline constexpr std::array<DsrDimensionRow, 3> kDsrDimensions{{
    {DsrDimension::Description, "宝贝与描述相符"},
    {DsrDimension::Service, "卖家的服务态度"},
    {DsrDimension::Shipping, "卖家发货的速度"},
}};

// The row of a rating.
const DsrDimensionRow& DimensionRow(DsrDimension dimension);

// How a rating stands against the average of the seller's trade.
enum class Direction { Higher, Lower };

// One rating as cut from the rating page, unconverted and untrimmed.
struct DsrReading {
  Text score;       // empty when its markers are missing
  Text raterCount;  // empty when its markers are missing
  // Higher only when the page says the shop's score is above the trade's.
  Direction direction = Direction::Lower;
  // The figure cut after the direction's marker; empty when it is missing.
  Text percentage;
};

// "高于同行业" or "低于同行业" by the reading's direction, followed directly by
// its percentage.
Text ComparisonText(const DsrReading& reading);

// Reads one rating from the text of a rating page. Each rating is found from
// the first occurrence of its own marker; missing markers give empty fields.
DsrReading ExtractDsrReading(std::string_view page, DsrDimension dimension);

// score, "分--", raterCount, "人--", `ComparisonText`, with nothing between
// them.
Text FormatReadingLine(const DsrReading& reading);

// The texts kept from the last query: for each rating its rater count and
// its score, as cut from the page.
struct SessionReadings {
  Text descriptionRaterCount;
  Text descriptionScore;
  Text serviceRaterCount;
  Text serviceScore;
  Text shippingRaterCount;
  Text shippingScore;
};

// The two fields of each rating, one row per rating in the order of
// `kDsrDimensions`. Read row by row, rater count before score, the rows name
// every field of `SessionReadings` once, in field order.
struct SessionFieldsRow {
  DsrDimension dimension;
  Text SessionReadings::*raterCount;
  Text SessionReadings::*score;
};

inline constexpr std::array<SessionFieldsRow, kDsrDimensions.size()> kSessionFields{{
    {DsrDimension::Description, &SessionReadings::descriptionRaterCount,
     &SessionReadings::descriptionScore},
    {DsrDimension::Service, &SessionReadings::serviceRaterCount, &SessionReadings::serviceScore},
    {DsrDimension::Shipping, &SessionReadings::shippingRaterCount, &SessionReadings::shippingScore},
}};

static_assert(sizeof(SessionReadings) == 2 * kSessionFields.size() * sizeof(Text),
              "kSessionFields names every field of SessionReadings");
static_assert(
    [] {
      for (std::size_t i = 0; i < kSessionFields.size(); ++i) {
        if (kSessionFields[i].dimension != kDsrDimensions[i].dimension) return false;
      }
      return true;
    }(),
    "kSessionFields follows the order of kDsrDimensions");

// All six fields, in field order.
std::array<Text*, 2 * kSessionFields.size()> SessionFields(SessionReadings& readings);

// The rater count / score field of a rating.
Text& RaterCountOf(SessionReadings& readings, DsrDimension dimension);
const Text& RaterCountOf(const SessionReadings& readings, DsrDimension dimension);
Text& ScoreOf(SessionReadings& readings, DsrDimension dimension);
const Text& ScoreOf(const SessionReadings& readings, DsrDimension dimension);

}  // namespace dsr
