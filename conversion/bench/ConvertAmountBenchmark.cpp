// ConvertAmount against the straightforward floating-point version of the same steps,
// side by side in one run: typical amounts, and long texts for the growth with length.
//   conversion_benchmark --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "AmountConversion.h"

namespace {

// The factors as a plain program would hold them: the rates as double literals, computed once.
const std::array<long double, kurswandler::RowCount>& Factors() {
  static const std::array<long double, kurswandler::RowCount> factors = [] {
    std::array<long double, kurswandler::RowCount> result{};
    for (std::size_t i = 0; i < result.size(); ++i) {
      const kurswandler::ConversionRow& row = kurswandler::ConversionRows()[i];
      const double rate = std::strtod(std::string(row.rate).c_str(), nullptr);
      result[i] = row.direction == kurswandler::Direction::ToEuro ? 1.0L / rate : rate;
    }
    return result;
  }();
  return factors;
}

// What one would write first: the C library reads the amount, the hardware multiplies,
// snprintf writes the result. Only correct where long double is the x87 format.
std::optional<kurswandler::ConversionResult> Straightforward(int position, const std::string& amountText) {
  std::string dotted = amountText;
  for (char& c : dotted) {
    if (c == ',') c = '.';
  }
  char* end = nullptr;
  const long double read = std::strtold(dotted.c_str(), &end);
  if (end == dotted.c_str() || *end != '\0')
    throw kurswandler::Exception("'" + amountText + "' ist kein gueltiger Betrag.");
  const volatile float amount = static_cast<float>(read);
  const kurswandler::ConversionRow* row = kurswandler::FindRow(position);
  if (row == nullptr) return std::nullopt;
  const long double factor = Factors()[static_cast<std::size_t>(position)];
  const volatile double product = static_cast<double>(amount * factor);
  const long long count = std::llrintl(static_cast<long double>(product) * 10000.0L);
  char text[48];
  const unsigned long long magnitude = count < 0 ? 0ULL - static_cast<unsigned long long>(count) : count;
  int length = std::snprintf(text, sizeof text, "%s%llu,%04llu", count < 0 ? "-" : "", magnitude / 10000,
                             magnitude % 10000);
  while (text[length - 1] == '0') --length;
  if (text[length - 1] == ',') --length;
  return kurswandler::ConversionResult{std::string(text, static_cast<std::size_t>(length)),
                                       std::string(row->unitText)};
}

const char* const TypicalAmounts[] = {"99,99", "1", "1234567,89", "-7830,96"};

void BM_ConvertAmount(benchmark::State& state) {
  const std::string text = TypicalAmounts[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(kurswandler::ConvertAmount(0, text, ","));
  state.SetLabel(text);
}

void BM_Straightforward(benchmark::State& state) {
  const std::string text = TypicalAmounts[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(Straightforward(0, text));
  state.SetLabel(text);
}

BENCHMARK(BM_ConvertAmount)->DenseRange(0, 3);
BENCHMARK(BM_Straightforward)->DenseRange(0, 3);

// A pasted amount of the given length: "1," and then digits.
std::string LongAmount(std::size_t length) {
  std::string text = "1,";
  for (std::size_t i = 2; i < length; ++i) text += static_cast<char>('0' + (i * 7) % 10);
  return text;
}

void BM_ConvertAmountLong(benchmark::State& state) {
  const std::string text = LongAmount(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(kurswandler::ConvertAmount(11, text, ","));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  state.SetComplexityN(state.range(0));
}

void BM_StraightforwardLong(benchmark::State& state) {
  const std::string text = LongAmount(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Straightforward(11, text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_ConvertAmountLong)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 20)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StraightforwardLong)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 20)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
