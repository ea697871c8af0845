// Time of one exact five-star count beside the quotient in doubles that it
// replaced (three ParseNumber calls and one division), for a typical row, a
// count in the hundred millions, texts of 300 digits, a large reading with a
// count in the tens of millions and a target with 19 significant digits.
#include <benchmark/benchmark.h>

#include <string>

#include "ratings/five_star.h"
#include "text/numbers.h"

namespace dsr {
namespace {

struct Row {
  std::string s, c, e;
};

Row RowOf(int which) {
  switch (which) {
    case 1:
      return {"4.82", "2345664", "4.99"};
    case 2:
      return {"4.8" + std::string(300, '0'), "1234." + std::string(300, '0'),
              "4.99" + std::string(300, '0')};
    case 3:
      return {"4.99", "2345664", "4.999"};
    case 4:
      return {"4.8", "1234", "4.990000000000000001"};
    default:
      return {"4.8", "1234", "4.99"};
  }
}

void BM_ExactCount(benchmark::State& state) {
  const Row r = RowOf(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(FiveStarsNeeded(r.s, r.c, r.e));
}

void BM_DoubleQuotient(benchmark::State& state) {
  const Row r = RowOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const double s = ParseNumber(r.s), c = ParseNumber(r.c), e = ParseNumber(r.e);
    benchmark::DoNotOptimize(TruncateToInt((e * c - s * c) / (5.0 - e)));
  }
}

BENCHMARK(BM_DoubleQuotient)->DenseRange(0, 4);
BENCHMARK(BM_ExactCount)->DenseRange(0, 4);

}  // namespace
}  // namespace dsr

BENCHMARK_MAIN();
