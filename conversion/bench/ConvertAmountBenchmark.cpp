// ConvertAmount against the straightforward floating-point version of the same steps,
// side by side in one run: a varied mix of amounts by text length, amounts on rounding
// boundaries, typical amounts, failing ones returned and thrown, and long texts for the
// growth with length.
//   conversion_benchmark --benchmark_filter=MixRatio --benchmark_min_time=0.5
//     --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// The MixRatio rows give, per bucket, the median over rounds of ConvertAmount's time
// divided by the straightforward version's time on the same amounts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <kurswandler/AmountConversion.h>

#include "ConversionDetail.h"

// The straightforward version needs the x87 format to compute the same results.
#if LDBL_MANT_DIG == 64 && defined(__GLIBC__)
#define CONVERSION_BENCH_STRAIGHTFORWARD 1
#include <locale.h>
#endif

namespace {

#if defined(CONVERSION_BENCH_STRAIGHTFORWARD)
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

locale_t CLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return locale;
}

// What one would write first: the C library reads a copy of the amount with the separator
// replaced by the C locale's point, the hardware multiplies, integer arithmetic writes
// the result.
std::optional<kurswandler::ConversionResult> Straightforward(int position, std::string_view amountText,
                                                             std::string_view separator) {
  std::string dotted(amountText);
  if (const std::size_t at = dotted.find(separator); at != std::string::npos)
    dotted.replace(at, separator.size(), ".");
  char* end = nullptr;
  const long double read = strtold_l(dotted.c_str(), &end, CLocale());
  if (end == dotted.c_str() || *end != '\0')
    throw kurswandler::Exception(kurswandler::ErrorKind::UnreadableAmount,
                                 "'" + std::string(amountText) + "' ist kein gueltiger Betrag.");
  const volatile float amount = static_cast<float>(read);
  const kurswandler::ConversionRow* row = kurswandler::FindRow(position);
  if (row == nullptr) return std::nullopt;
  const long double factor = Factors()[static_cast<std::size_t>(position)];
  const volatile double product = static_cast<double>(amount * factor);
  const long long count = std::llrintl(static_cast<long double>(product) * 10000.0L);

  const unsigned long long magnitude =
      count < 0 ? 0ULL - static_cast<unsigned long long>(count) : static_cast<unsigned long long>(count);
  char text[48];
  char* out = text + sizeof text;
  unsigned long long fraction = magnitude % 10000;
  if (fraction != 0) {
    int digits = 4;
    while (fraction % 10 == 0) {
      fraction /= 10;
      --digits;
    }
    for (; digits > 0; --digits, fraction /= 10) *--out = static_cast<char>('0' + fraction % 10);
    out -= separator.size();
    std::copy(separator.begin(), separator.end(), out);
  }
  unsigned long long whole = magnitude / 10000;
  do {
    *--out = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  if (count < 0) *--out = '-';
  return kurswandler::ConversionResult{std::string(out, static_cast<std::size_t>(text + sizeof text - out)),
                                       std::string(row->unitText), kurswandler::Currency{count}};
}
#endif

// ---- The varied mix.

struct MixCase {
  int position;
  std::string_view text;
  std::string_view separator;
};

// The buckets the results are reported by: the plain mix by text length; the amounts on
// rounding boundaries on their own; and everything up to 64 bytes, one amount in ten of it
// from the boundary cases.
struct Bucket {
  const char* name;
  std::size_t shortest;
  std::size_t longest;
};
constexpr Bucket Buckets[] = {
    {"1-8", 1, 8},     {"9-12", 9, 12},       {"13-19", 13, 19},         {"20-30", 20, 30},
    {"31-64", 31, 64}, {"65+", 65, SIZE_MAX}, {"boundary", 1, SIZE_MAX}, {"all up to 64", 1, 64}};
constexpr std::size_t LengthBuckets = 6;
constexpr std::size_t BoundaryBucket = 6;
constexpr std::size_t WholeMixBucket = 7;
constexpr std::size_t CasesPerBucket = 2000;

// Amounts as people and programs hand them over, generated from a fixed seed and packed
// into one buffer: short amounts, amounts with 20 to 40 significant digits (with trailing
// zeros too, as a spreadsheet copies them), tiny and large ones, long pasted texts, both
// separator widths, every position, the two directions taking turns.
class Mix {
 public:
  Mix() {
    std::mt19937_64 random(0x4D6978);
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    std::vector<std::pair<int, std::string_view>> keys;
    constexpr std::string_view separators[] = {",", "\xD9\xAB"};
    for (std::size_t i = 0; i < 30000; ++i) {
      const int side = static_cast<int>(i % 2);
      const int position = side * 11 + static_cast<int>(random() % 11);
      const std::string_view separator = separators[random() % 2];
      const std::string text = Amount(random, separator);
      spans.emplace_back(buffer_.size(), text.size());
      buffer_ += text;
      keys.emplace_back(position, separator);
    }
    const std::size_t plain = spans.size();
    for (std::size_t i = 0; i < 4000; ++i) {
      const int position = static_cast<int>(i % 2) * 11 + static_cast<int>(random() % 11);
      const std::string_view separator = separators[random() % 2];
      const std::string text = BoundaryAmount(random, separator);
      spans.emplace_back(buffer_.size(), text.size());
      buffer_ += text;
      keys.emplace_back(position, separator);
    }
    const auto caseAt = [&](std::size_t i) {
      return MixCase{keys[i].first, std::string_view(buffer_).substr(spans[i].first, spans[i].second),
                     keys[i].second};
    };
    for (std::size_t i = 0; i < plain; ++i) {
      const MixCase c = caseAt(i);
      for (std::size_t b = 0; b < LengthBuckets; ++b) {
        if (c.text.size() >= Buckets[b].shortest && c.text.size() <= Buckets[b].longest &&
            cases_[b].size() < CasesPerBucket) {
          cases_[b].push_back(c);
        }
      }
    }
    for (std::size_t i = plain; i < spans.size() && cases_[BoundaryBucket].size() < CasesPerBucket; ++i)
      cases_[BoundaryBucket].push_back(caseAt(i));
    // Nine plain amounts, then one boundary case, each up to 64 bytes.
    std::vector<MixCase>& whole = cases_[WholeMixBucket];
    std::size_t nextPlain = 0;
    std::size_t nextBoundary = plain;
    const auto next = [&](std::size_t& i, std::size_t end) {
      while (i < end && caseAt(i).text.size() > Buckets[WholeMixBucket].longest) ++i;
      if (i < end) whole.push_back(caseAt(i++));
      return i < end;
    };
    while (whole.size() < CasesPerBucket &&
           (whole.size() % 10 == 9 ? next(nextBoundary, spans.size()) : next(nextPlain, plain))) {
    }
  }

  const std::vector<MixCase>& Cases(std::size_t bucket) const { return cases_[bucket]; }

 private:
  static std::string Digits(std::mt19937_64& random, int count, bool leadingNonZero) {
    std::string digits;
    for (int i = 0; i < count; ++i) {
      const int low = i == 0 && leadingNonZero ? 1 : 0;
      digits += static_cast<char>('0' + low + static_cast<int>(random() % static_cast<unsigned>(10 - low)));
    }
    return digits;
  }

  static std::string Amount(std::mt19937_64& random, std::string_view separator) {
    const auto between = [&](int low, int high) {
      return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
    };
    std::string sign = random() % 5 == 0 ? "-" : "";
    const std::string sep(separator);
    switch (random() % 9) {
      case 0:  // whole amounts
        return sign + Digits(random, between(1, 7), true);
      case 1:  // prices and sums with cents
        return sign + Digits(random, between(1, 7), true) + sep + Digits(random, 2, false);
      case 2:  // a few decimals
        return sign + Digits(random, between(1, 6), true) + sep + Digits(random, between(1, 5), false);
      case 3:  // below one
        return sign + "0" + sep + std::string(static_cast<std::size_t>(between(0, 3)), '0') +
               Digits(random, between(1, 6), true);
      case 4:  // large amounts, up to the lire's limit
        return sign + Digits(random, between(8, 11), true) +
               (random() % 2 ? sep + Digits(random, 2, false) : "");
      case 5: {  // full precision from a calculator: 20 to 40 significant digits
        const int whole = between(1, 8);
        return sign + Digits(random, whole, true) + sep + Digits(random, between(20, 40) - whole, false);
      }
      case 6: {  // a short value with the trailing zeros of a fixed-width export
        const std::string value =
            Digits(random, between(1, 6), true) + sep + Digits(random, between(1, 3), false);
        return sign + value + std::string(static_cast<std::size_t>(between(14, 36)), '0');
      }
      case 7:  // tiny amounts, down to where every count is zero
        return sign + "0" + sep + std::string(static_cast<std::size_t>(between(4, 22)), '0') +
               Digits(random, between(1, 30), true);
      default:  // pasted long texts
        return sign + Digits(random, between(1, 6), true) + sep + Digits(random, between(60, 300), false);
    }
  }

  // Amounts on the boundaries the reading rounds at, where the 128-bit product cannot
  // decide: the exact decimal expansions of single, double and extended values, the
  // halfway points beside them between neighbouring extended values, and those beside
  // the points halfway between two singles (where the second rounding decides), cut to
  // 20 to 64 significant digits. Written as a program prints them exactly, from 2^-30 to
  // 2^37, where every count still fits.
  static std::string BoundaryAmount(std::mt19937_64& random, std::string_view separator) {
    while (true) {
      static constexpr int Widths[] = {24, 53, 64};
      const int width = Widths[random() % 3];
      // An extended value m * 2^e in [2^magnitude, 2^(magnitude + 1)), its low bits zero
      // for the narrower formats.
      const int magnitude = -30 + static_cast<int>(random() % 67);
      const std::uint64_t m = ((random() >> (64 - width)) | (std::uint64_t{1} << (width - 1)))
                              << (64 - width);
      Halfway value{0, m};
      int exponent = magnitude - 63;
      switch (random() % 4) {
        case 0:  // the value itself
          break;
        case 1:  // the halfway point (2m +- 1) * 2^(e - 1) above or below it
          value = Beside(m, random() % 2 == 0);
          --exponent;
          break;
        default: {  // the halfway points beside the single midpoint above it, (2s + 1) 2^39 * 2^e
          const std::uint64_t midpoint = ((2 * (m >> 40)) + 1) << 39;
          value = Beside(midpoint, random() % 2 == 0);
          --exponent;
          break;
        }
      }
      // Below 2^37 the integer part has at most twelve digits: the cut falls in the fraction.
      const std::string digits = ExactDigits(value, exponent, separator);
      std::string cut;
      int significant = 0;
      const int keep = 20 + static_cast<int>(random() % 45);
      for (std::size_t i = 0; i < digits.size() && significant < keep; ++i) {
        if (digits[i] >= '0' && digits[i] <= '9' && (digits[i] != '0' || significant > 0)) ++significant;
        cut += digits[i];
      }
      if (significant < 20) continue;
      return (random() % 5 == 0 ? "-" : "") + cut;
    }
  }

  // Up to 65 bits: 2m + 1 for a 64-bit m.
  struct Halfway {
    std::uint64_t high;
    std::uint64_t low;
  };

  static Halfway Beside(std::uint64_t m, bool above) {
    if (above) return {m >> 63, (m << 1) + 1};
    return {(m >> 63) - ((m << 1) == 0 ? 1U : 0U), (m << 1) - 1};
  }

  // value * 2^exponent, for a negative exponent, in decimal: value * 5^-exponent with as
  // many fraction digits, on decimal strings.
  static std::string ExactDigits(Halfway value, int exponent, std::string_view separator) {
    std::string digits = "0";
    const auto multiply = [&digits](unsigned factor, unsigned addend) {
      unsigned carry = addend;
      for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        const unsigned product = static_cast<unsigned>(*it - '0') * factor + carry;
        *it = static_cast<char>('0' + product % 10);
        carry = product / 10;
      }
      for (; carry != 0; carry /= 10) digits.insert(digits.begin(), static_cast<char>('0' + carry % 10));
    };
    for (int bit = 127; bit >= 0; --bit)
      multiply(2, static_cast<unsigned>((bit >= 64 ? value.high >> (bit - 64) : value.low >> bit) & 1U));
    const auto fractionDigits = static_cast<std::size_t>(-exponent);
    for (std::size_t k = 0; k < fractionDigits; ++k) multiply(5, 0);
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    if (digits.size() <= fractionDigits) digits.insert(0, fractionDigits - digits.size() + 1, '0');
    digits.insert(digits.size() - fractionDigits, separator);
    while (digits.back() == '0') digits.pop_back();
    return digits;
  }

  std::string buffer_;
  std::array<std::vector<MixCase>, std::size(Buckets)> cases_;
};

const Mix& TheMix() {
  static const Mix mix;
  return mix;
}

void BM_MixConvertAmount(benchmark::State& state) {
  const std::vector<MixCase>& cases = TheMix().Cases(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    for (const MixCase& c : cases)
      benchmark::DoNotOptimize(kurswandler::ConvertAmount(c.position, c.text, c.separator));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cases.size()));
  state.SetLabel(Buckets[state.range(0)].name);
}
BENCHMARK(BM_MixConvertAmount)->DenseRange(0, std::size(Buckets) - 1);

// The reading alone, and the two result strings alone: what the rest of a conversion costs.
void BM_MixStrToFloat(benchmark::State& state) {
  const std::vector<MixCase>& cases = TheMix().Cases(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    for (const MixCase& c : cases) benchmark::DoNotOptimize(kurswandler::StrToFloat(c.text, c.separator));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cases.size()));
  state.SetLabel(Buckets[state.range(0)].name);
}
BENCHMARK(BM_MixStrToFloat)->DenseRange(0, std::size(Buckets) - 1);

void BM_MixResultStrings(benchmark::State& state) {
  const std::vector<MixCase>& cases = TheMix().Cases(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    for (const MixCase& c : cases) {
      benchmark::DoNotOptimize(std::optional<kurswandler::ConversionResult>(kurswandler::ConversionResult{
          std::string(c.text.substr(0, 7)), std::string(kurswandler::FindRow(c.position)->unitText), {}}));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cases.size()));
  state.SetLabel(Buckets[state.range(0)].name);
}
BENCHMARK(BM_MixResultStrings)->DenseRange(0, std::size(Buckets) - 1);

#if defined(CONVERSION_BENCH_STRAIGHTFORWARD)
// One round times both versions over the bucket's amounts, one after the other; the median
// of the rounds' ratios leaves out the rounds a busy machine disturbed.
void BM_MixRatio(benchmark::State& state) {
  const std::vector<MixCase>& cases = TheMix().Cases(static_cast<std::size_t>(state.range(0)));
  for (const MixCase& c : cases) {
    if (kurswandler::ConvertAmount(c.position, c.text, c.separator)->numberText !=
        Straightforward(c.position, c.text, c.separator)->numberText) {
      state.SkipWithError(("the two versions disagree on " + std::string(c.text)).c_str());
      return;
    }
  }
  using Clock = std::chrono::steady_clock;
  std::vector<double> ratios;
  std::vector<double> ours;
  std::vector<double> theirs;
  const auto timeOurs = [&cases] {
    const Clock::time_point start = Clock::now();
    for (const MixCase& c : cases)
      benchmark::DoNotOptimize(kurswandler::ConvertAmount(c.position, c.text, c.separator));
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  };
  const auto timeTheirs = [&cases] {
    const Clock::time_point start = Clock::now();
    for (const MixCase& c : cases) benchmark::DoNotOptimize(Straightforward(c.position, c.text, c.separator));
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  };
  bool oursFirst = true;
  for (auto _ : state) {
    // Each goes first in every other round, so that neither always runs on the caches and
    // predictors the other one left.
    double a = 0;
    double b = 0;
    if (oursFirst) {
      a = timeOurs();
      b = timeTheirs();
    } else {
      b = timeTheirs();
      a = timeOurs();
    }
    oursFirst = !oursFirst;
    ratios.push_back(a / b);
    ours.push_back(a / static_cast<double>(cases.size()));
    theirs.push_back(b / static_cast<double>(cases.size()));
  }
  const auto median = [](std::vector<double>& values) {
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2),
                     values.end());
    return values[values.size() / 2];
  };
  state.counters["ratio"] = median(ratios);
  state.counters["ns_ConvertAmount"] = median(ours);
  state.counters["ns_straightforward"] = median(theirs);
  state.counters["amounts"] = static_cast<double>(cases.size());
  state.SetLabel(Buckets[state.range(0)].name);
}
BENCHMARK(BM_MixRatio)->DenseRange(0, std::size(Buckets) - 1);
#endif

// ---- One repeated text.

const char* const TypicalAmounts[] = {"99,99", "1", "1234567,89", "-7830,96"};

void BM_ConvertAmount(benchmark::State& state) {
  const std::string text = TypicalAmounts[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(kurswandler::ConvertAmount(0, text, ","));
  state.SetLabel(text);
}
BENCHMARK(BM_ConvertAmount)->DenseRange(0, 3);

#if defined(CONVERSION_BENCH_STRAIGHTFORWARD)
void BM_Straightforward(benchmark::State& state) {
  const std::string text = TypicalAmounts[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(Straightforward(0, text, ","));
  state.SetLabel(text);
}
BENCHMARK(BM_Straightforward)->DenseRange(0, 3);
#endif

// A failing amount, returned as TryConvertAmount does and thrown as ConvertAmount does,
// beside the converted ones above: what a column of failing lines costs either way.
const char* const FailingAmounts[] = {"abc", "99.99", "12,5x", "-1e3"};

void BM_TryConvertAmountFailing(benchmark::State& state) {
  const std::string text = FailingAmounts[state.range(0)];
  const kurswandler::ConversionRow& row = *kurswandler::FindRow(0);
  for (auto _ : state) benchmark::DoNotOptimize(kurswandler::TryConvertAmount(row, text, ","));
  state.SetLabel(text);
}
BENCHMARK(BM_TryConvertAmountFailing)->DenseRange(0, 3);

void BM_ConvertAmountThrowing(benchmark::State& state) {
  const std::string text = FailingAmounts[state.range(0)];
  const kurswandler::ConversionRow& row = *kurswandler::FindRow(0);
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(kurswandler::ConvertAmount(row, text, ","));
    } catch (const kurswandler::Exception& error) {
      benchmark::DoNotOptimize(error.kind());
    }
  }
  state.SetLabel(text);
}
BENCHMARK(BM_ConvertAmountThrowing)->DenseRange(0, 3);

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
BENCHMARK(BM_ConvertAmountLong)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 20)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

#if defined(CONVERSION_BENCH_STRAIGHTFORWARD)
void BM_StraightforwardLong(benchmark::State& state) {
  const std::string text = LongAmount(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Straightforward(11, text, ","));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StraightforwardLong)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 20)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

BENCHMARK_MAIN();
