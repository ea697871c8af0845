// The seller query's two requests, its readings and their result lines.
#include "ratings/seller_query.h"

#include "ratings/addresses.h"
#include "text/between.h"
#include "web/fetch.h"

namespace dsr {

Text ProfileAddressPrefix() {
  return Join({"http://", kProfileHost, "/member/userProfile.jhtml?&userID="});
}

Text RatingAddressPrefix() { return Join({"http://", kRatingHost, "/user-rate-"}); }

// The rating page is fetched even when no id was cut. In that case the request goes to the prefix
// followed by ".htm".
SellerQueryResult FetchSellerReadings(const Text& account) {
  const Text ratingPrefix = RatingAddressPrefix();
  const Text profilePage = FetchPageText(ProfileAddressPrefix() + account);
  // The id is the text after the first rating prefix on the profile page, up to the next ".htm".
  const Text id = TextBetween(profilePage, ratingPrefix, ".htm");
  const Text ratingPage = FetchPageText(Join({ratingPrefix, id, ".htm"}));

  // The failure given to rows without a score, in this order. No profile page, or an id whose
  // rating page came back empty, gives NoConnection. No id gives SellerNotFound. Anything else
  // means the page was read but the block was missing.
  QueryFailure pageFailure = QueryFailure::BlockNotFound;
  if (profilePage.empty() || (!id.empty() && ratingPage.empty())) {
    pageFailure = QueryFailure::NoConnection;
  } else if (id.empty()) {
    pageFailure = QueryFailure::SellerNotFound;
  }
  SellerQueryResult result;
  for (std::size_t i = 0; i < kDsrDimensions.size(); ++i) {
    result.readings[i] = ExtractDsrReading(ratingPage, kDsrDimensions[i].dimension);
    // A row with a score is None whatever the page failure was.
    result.failures[i] = result.readings[i].score.empty() ? pageFailure : QueryFailure::None;
  }
  return result;
}

Text FormatResultLine(const DsrReading& reading, QueryFailure failure) {
  if (reading.score.empty()) {
    switch (failure) {
      case QueryFailure::NoConnection:
        return Text(kNoConnectionLine);
      case QueryFailure::SellerNotFound:
        return Text(kSellerNotFoundLine);
      case QueryFailure::None:
      case QueryFailure::BlockNotFound:
        break;
    }
    return Text(kBlockNotFoundLine);
  }
  // A reading without a percentage shows only its score and rater count, with no comparison.
  if (reading.percentage.empty()) {
    return Join({reading.score, "分--", reading.raterCount, "人"});
  }
  return FormatReadingLine(reading);
}

}  // namespace dsr
