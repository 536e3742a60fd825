// Every single-precision amount at all 22 positions against the x87 hardware, through
// the public interface: each float becomes a decimal text that reads back to it, and
// ConvertAmount must give the hardware's result for that float. The floats for which
// some position gives a non-zero, finite count are taken every `stride`-th; negatives and
// the amounts outside that range, which give zero or an error everywhere, more sparsely.
//   KURSWANDLER_SWEEP_STRIDE=1 conversion_sweep     checks every amount of the range
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <kurswandler/AmountConversion.h>

#include "X87Reference.h"

#ifndef KURSWANDLER_SWEEP_STRIDE
#define KURSWANDLER_SWEEP_STRIDE 1
#endif

namespace kurswandler {
namespace {

// Negatives convert like positives but for the sign, and outside the range every
// position gives zero or an error: both are sampled, at these multiples of the stride.
constexpr std::uint32_t NegativeStrideFactor = 16;
constexpr std::uint32_t OuterStrideFactor = 256;
constexpr std::uint32_t SignBit = 0x80000000;
constexpr std::uint32_t LargestFinite = 0x7F7FFFFF;
constexpr std::string_view Separator = ",";

std::uint32_t Stride() {
  const char* value = std::getenv("KURSWANDLER_SWEEP_STRIDE");
  const unsigned long stride = value != nullptr ? std::strtoul(value, nullptr, 10) : KURSWANDLER_SWEEP_STRIDE;
  return stride == 0 ? 1 : static_cast<std::uint32_t>(stride);
}

// KURSWANDLER_SWEEP_THREADS=1 keeps the sweep in the test's own thread, for emulators
// that cannot start threads in the target's process.
unsigned Threads() {
  const char* value = std::getenv("KURSWANDLER_SWEEP_THREADS");
  const unsigned long threads =
      value != nullptr ? std::strtoul(value, nullptr, 10) : std::thread::hardware_concurrency();
  return threads == 0 ? 1 : static_cast<unsigned>(threads);
}

// A multiple of the stride, at most the whole range of bit patterns.
std::uint32_t Times(std::uint32_t stride, std::uint32_t factor) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{stride} * factor, UINT32_MAX));
}

float FloatOf(std::uint32_t bits) { return std::bit_cast<float>(bits); }

struct Factors {
  long double value[RowCount];
  Factors() {
    for (int position = 0; position < RowCount; ++position) value[position] = x87::FactorOf(position);
  }
};

// The first bit pattern in [low, high] where `holds` becomes true, for a predicate that
// changes at most once over the positive floats.
template <typename Predicate>
std::uint32_t FirstWhere(std::uint32_t low, std::uint32_t high, Predicate holds) {
  while (low < high) {
    const std::uint32_t middle = low + (high - low) / 2;
    if (holds(middle)) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

// The positive floats for which some position gives a non-zero, finite count, from the
// factors: the products grow with the amount, so each bound is where a search flips.
struct Range {
  std::uint32_t first;
  std::uint32_t last;
};

Range InterestingRange(const Factors& factors) {
  auto anyNonZero = [&](std::uint32_t bits) {
    for (const long double factor : factors.value) {
      const std::optional<std::int64_t> count = x87::CountFromSingle(FloatOf(bits), factor);
      if (!count || *count != 0) return true;
    }
    return false;
  };
  auto noneFinite = [&](std::uint32_t bits) {
    for (const long double factor : factors.value) {
      if (x87::CountFromSingle(FloatOf(bits), factor)) return false;
    }
    return true;
  };
  return {FirstWhere(0, LargestFinite, anyNonZero), FirstWhere(0, LargestFinite, noneFinite) - 1};
}

// A run of bit patterns from `first` to `last`, every `stride`-th.
struct Segment {
  std::uint32_t first;
  std::uint32_t last;
  std::uint32_t stride;
  std::uint64_t Count() const { return first > last ? 0 : (last - first) / stride + 1; }
};

struct Tally {
  std::uint64_t floats = 0;
  std::uint64_t conversions = 0;
  std::uint64_t mismatches = 0;
  std::uint64_t exactTexts = 0;
  std::uint64_t errors = 0;
  std::uint64_t zeros = 0;

  void Add(const Tally& other) {
    floats += other.floats;
    conversions += other.conversions;
    mismatches += other.mismatches;
    exactTexts += other.exactTexts;
    errors += other.errors;
    zeros += other.zeros;
  }
};

class Sweep {
 public:
  Sweep(std::vector<Segment> segments, const Factors& factors)
      : segments_(std::move(segments)), factors_(factors) {}

  // A long run says every minute how far it got, so that a stopped one still tells.
  Tally Run() {
    const unsigned threads = Threads();
    std::vector<Tally> tallies(threads);
    if (threads == 1) {
      Work(tallies[0]);
      return tallies[0];
    }
    std::vector<std::thread> workers;
    unsigned finished = 0;
    for (unsigned i = 0; i < threads; ++i) {
      workers.emplace_back([this, &tallies, &finished, i] {
        Work(tallies[i]);
        const std::lock_guard<std::mutex> lock(mutex_);
        ++finished;
        done_.notify_one();
      });
    }
    std::uint64_t planned = 0;
    for (const Segment& segment : segments_) planned += segment.Count();
    const auto start = std::chrono::steady_clock::now();
    for (std::unique_lock<std::mutex> lock(mutex_);
         !done_.wait_for(lock, std::chrono::minutes(1), [&] { return finished == threads; });) {
      const auto minutes =
          std::chrono::duration_cast<std::chrono::minutes>(std::chrono::steady_clock::now() - start);
      std::printf(
          "after %lld min: %llu of %llu floats, %llu mismatches\n", static_cast<long long>(minutes.count()),
          static_cast<unsigned long long>(floatsDone_.load()), static_cast<unsigned long long>(planned),
          static_cast<unsigned long long>(mismatches_.load()));
      std::fflush(stdout);
    }
    for (std::thread& worker : workers) worker.join();
    Tally total;
    for (const Tally& tally : tallies) total.Add(tally);
    return total;
  }

  const std::vector<std::string>& Reports() const { return reports_; }

 private:
  static constexpr std::uint64_t ChunkSize = 4096;

  // Chunks are handed out in turn, so the threads finish together although the cost per
  // float differs from one range to the next.
  void Work(Tally& tally) {
    for (;;) {
      std::uint64_t chunk = nextChunk_.fetch_add(1);
      const Segment* segment = nullptr;
      for (const Segment& candidate : segments_) {
        const std::uint64_t chunks = (candidate.Count() + ChunkSize - 1) / ChunkSize;
        if (chunk < chunks) {
          segment = &candidate;
          break;
        }
        chunk -= chunks;
      }
      if (segment == nullptr) return;
      const std::uint64_t begin = chunk * ChunkSize;
      const std::uint64_t end = std::min(begin + ChunkSize, segment->Count());
      for (std::uint64_t i = begin; i < end; ++i) {
        Check(segment->first + static_cast<std::uint32_t>(i * segment->stride), tally);
      }
      floatsDone_ += end - begin;
    }
  }

  void Check(std::uint32_t bits, Tally& tally) {
    const float amount = FloatOf(bits);
    ++tally.floats;
    // The shortest text that reads back to the float, unless the rounding to extended on
    // the way lands on a midpoint between two singles; the exact decimal always does.
    char text[256];
    std::size_t size = static_cast<std::size_t>(
        std::to_chars(text, text + sizeof text - 1, amount, std::chars_format::fixed).ptr - text);
    text[size] = '\0';
    if (std::bit_cast<std::uint32_t>(x87::SingleOf(text)) != bits) {
      ++tally.exactTexts;
      size = static_cast<std::size_t>(
          std::to_chars(text, text + sizeof text - 1, amount, std::chars_format::fixed, 160).ptr - text);
      while (text[size - 1] == '0') --size;
      if (text[size - 1] == '.') --size;
    }
    std::replace(text, text + size, '.', Separator[0]);
    const std::string_view amountText(text, size);

    for (int position = 0; position < RowCount; ++position) {
      ++tally.conversions;
      const std::optional<std::int64_t> expected = x87::CountFromSingle(amount, factors_.value[position]);
      if (!expected) {
        ++tally.errors;
      } else if (*expected == 0) {
        ++tally.zeros;
      }
      std::optional<ConversionResult> actual;
      try {
        actual = ConvertAmount(position, amountText, Separator);
      } catch (const Exception&) {
        if (!expected) continue;
      }
      if (expected && actual && actual->numberText == x87::CountText(*expected, Separator).View()) continue;
      ++tally.mismatches;
      ++mismatches_;
      Report("position " + std::to_string(position) + " amount '" + std::string(amountText) + "': got " +
             (actual ? actual->numberText : "error") + ", hardware " +
             (expected ? std::string(x87::CountText(*expected, Separator).View()) : "error"));
    }
  }

  void Report(std::string message) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (reports_.size() < 20) reports_.push_back(std::move(message));
  }

  const std::vector<Segment> segments_;
  const Factors& factors_;
  std::atomic<std::uint64_t> nextChunk_{0};
  std::atomic<std::uint64_t> floatsDone_{0};
  std::atomic<std::uint64_t> mismatches_{0};
  std::mutex mutex_;
  std::condition_variable done_;
  std::vector<std::string> reports_;
};

TEST(SingleAmountSweep, EveryPositionMatchesX87) {
  if (!x87::Available) GTEST_SKIP() << "long double is not x87 extended";
  const Factors factors;
  const Range range = InterestingRange(factors);
  // Cross-check of the searches: the smallest count that rounds away from zero is just
  // above half a ten-thousandth at the largest factor, the largest count just below 2^63
  // at the smallest.
  const long double largest = *std::max_element(std::begin(factors.value), std::end(factors.value));
  const long double smallest = *std::min_element(std::begin(factors.value), std::end(factors.value));
  EXPECT_NEAR(static_cast<double>(FloatOf(range.first) / (0.5L / 10000 / largest)), 1, 1e-6);
  EXPECT_NEAR(static_cast<double>(FloatOf(range.last) / (9223372036854775807.0L / 10000 / smallest)), 1,
              1e-6);

  const std::uint32_t stride = Stride();
  const std::uint32_t negative = Times(stride, NegativeStrideFactor);
  const std::uint32_t outer = Times(stride, OuterStrideFactor);
  std::vector<Segment> segments = {
      {range.first, range.last, stride},
      {SignBit | range.first, SignBit | range.last, negative},
      {0, range.first - 1, outer},
      {range.last + 1, LargestFinite, outer},
      {SignBit, SignBit | (range.first - 1), outer},
      {SignBit | (range.last + 1), SignBit | LargestFinite, outer},
  };
  const auto start = std::chrono::steady_clock::now();
  Sweep sweep(segments, factors);
  const Tally tally = sweep.Run();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::printf(
      "amounts %.9g to %.9g, stride %u (negatives %u, outside %u), %u threads: %llu floats, %llu conversions "
      "(%llu zero, %llu errors), %llu exact texts, %llu mismatches, %.1f s\n",
      FloatOf(range.first), FloatOf(range.last), stride, negative, outer, Threads(),
      static_cast<unsigned long long>(tally.floats), static_cast<unsigned long long>(tally.conversions),
      static_cast<unsigned long long>(tally.zeros), static_cast<unsigned long long>(tally.errors),
      static_cast<unsigned long long>(tally.exactTexts), static_cast<unsigned long long>(tally.mismatches),
      seconds);
  for (const std::string& report : sweep.Reports()) ADD_FAILURE() << report;
  EXPECT_EQ(tally.mismatches, 0U);
  std::uint64_t planned = 0;
  for (const Segment& segment : segments) planned += segment.Count();
  EXPECT_EQ(tally.floats, planned);
}

}  // namespace
}  // namespace kurswandler
