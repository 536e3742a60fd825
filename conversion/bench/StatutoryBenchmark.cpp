// ConvertStatutory beside the legacy ConvertAmount, on the same amounts of up to 19
// digits and the same pairs (to and from the euro), in one run:
//   statutory_benchmark --benchmark_filter=StatutoryRatio --benchmark_min_time=0.5
//     --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// Each StatutoryRatio row gives, per bucket of text length, the median over rounds of
// ConvertStatutory's time divided by ConvertAmount's time; below 1 is faster.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <kurswandler/AmountConversion.h>
#include <kurswandler/StatutoryConversion.h>

namespace {

struct Case {
  int position;  // the legacy row of the same pair
  std::string_view from;
  std::string_view to;
  std::string text;
};

struct Bucket {
  const char* name;
  std::size_t shortest;
  std::size_t longest;
};
constexpr Bucket Buckets[] = {{"1-8", 1, 8}, {"9-12", 9, 12}, {"13-19", 13, 19}, {"1-19", 1, 19}};
constexpr std::size_t CasesPerBucket = 2000;

std::string Digits(std::mt19937_64& random, int count) {
  std::string digits(1, static_cast<char>('1' + random() % 9));
  for (int i = 1; i < count; ++i) digits += static_cast<char>('0' + random() % 10);
  return digits;
}

// Amounts as people type them, with a comma, up to eleven integer digits so that every
// result fits both arithmetics: whole amounts, cents, a few decimals, below one.
std::string Amount(std::mt19937_64& random) {
  const auto between = [&](int low, int high) {
    return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
  };
  const std::string sign = random() % 5 == 0 ? "-" : "";
  switch (random() % 5) {
    case 0:
      return sign + Digits(random, between(1, 11));
    case 1:
      return sign + Digits(random, between(1, 11)) + "," + Digits(random, 2);
    case 2:
      return sign + Digits(random, between(1, 11)) + "," + Digits(random, between(1, 7));
    case 3:
      return sign + "0," + std::string(static_cast<std::size_t>(between(0, 3)), '0') +
             Digits(random, between(1, 12));
    default:
      return sign + Digits(random, between(5, 11)) + "," + Digits(random, between(3, 7));
  }
}

std::array<std::vector<Case>, std::size(Buckets)> MakeCases() {
  std::array<std::vector<Case>, std::size(Buckets)> cases;
  std::mt19937_64 random(0x53746174);
  while (cases[2].size() < CasesPerBucket || cases[0].size() < CasesPerBucket ||
         cases[1].size() < CasesPerBucket) {
    const int position = static_cast<int>(random() % kurswandler::RowCount);
    const kurswandler::ConversionRow& row = *kurswandler::FindRow(position);
    const bool toEuro = row.direction == kurswandler::Direction::ToEuro;
    Case c{position, toEuro ? row.currencyCode : "EUR", toEuro ? "EUR" : row.currencyCode, Amount(random)};
    if (c.text.size() > 19) continue;
    for (std::size_t b = 0; b < std::size(Buckets); ++b) {
      if (c.text.size() >= Buckets[b].shortest && c.text.size() <= Buckets[b].longest &&
          cases[b].size() < CasesPerBucket)
        cases[b].push_back(c);
    }
  }
  return cases;
}

const std::vector<Case>& Cases(std::int64_t bucket) {
  static const std::array<std::vector<Case>, std::size(Buckets)> cases = MakeCases();
  return cases[static_cast<std::size_t>(bucket)];
}

using Clock = std::chrono::steady_clock;

template <class Convert>
double TimeEach(const std::vector<Case>& cases, Convert convert) {
  const Clock::time_point start = Clock::now();
  for (const Case& c : cases) benchmark::DoNotOptimize(convert(c));
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2),
                   values.end());
  return values[values.size() / 2];
}

// One round times both over the bucket's amounts, each first in every other round, so
// that neither always runs on the caches and predictors the other left; the median of the
// rounds' ratios leaves out the rounds a busy machine disturbed.
void BM_StatutoryRatio(benchmark::State& state) {
  const std::vector<Case>& cases = Cases(state.range(0));
  const auto statutory = [](const Case& c) {
    return kurswandler::ConvertStatutory(c.from, c.to, c.text, ",");
  };
  const auto legacy = [](const Case& c) { return kurswandler::ConvertAmount(c.position, c.text, ","); };
  std::vector<double> ratios;
  std::vector<double> ours;
  std::vector<double> theirs;
  bool statutoryFirst = true;
  for (auto _ : state) {
    double a = 0;
    double b = 0;
    if (statutoryFirst) {
      a = TimeEach(cases, statutory);
      b = TimeEach(cases, legacy);
    } else {
      b = TimeEach(cases, legacy);
      a = TimeEach(cases, statutory);
    }
    statutoryFirst = !statutoryFirst;
    ratios.push_back(a / b);
    ours.push_back(a / static_cast<double>(cases.size()));
    theirs.push_back(b / static_cast<double>(cases.size()));
  }
  state.counters["ratio"] = Median(ratios);
  state.counters["ns_ConvertStatutory"] = Median(ours);
  state.counters["ns_ConvertAmount"] = Median(theirs);
  state.SetLabel(Buckets[state.range(0)].name);
}
BENCHMARK(BM_StatutoryRatio)->DenseRange(0, std::size(Buckets) - 1);

// Between two national currencies, which only the statutory conversion offers: unrounded,
// and through a euro amount rounded to 3 decimals.
void BM_StatutoryNational(benchmark::State& state) {
  const std::vector<Case>& cases = Cases(3);
  kurswandler::StatutoryOptions options;
  if (state.range(0) != 0) options.intermediateDecimals = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (const Case& c : cases)
      benchmark::DoNotOptimize(kurswandler::ConvertStatutory("DEM", "FRF", c.text, ",", options));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cases.size()));
}
BENCHMARK(BM_StatutoryNational)->Arg(0)->Arg(3);

}  // namespace

BENCHMARK_MAIN();
