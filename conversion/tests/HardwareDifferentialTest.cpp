// ConvertAmount against the x87 hardware itself: a plain strtold / long double version of
// the same steps, on generated amounts aimed at every rounding step. Where long double is
// not the x87 format there is no hardware to compare with, and the tests skip.
#include <gtest/gtest.h>

#include <cfenv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "AmountConversion.h"
#include "ConversionTable.h"
#include "X87Reference.h"

namespace kurswandler {
namespace {

constexpr bool HasX87 = x87::Available;

// KURSWANDLER_DIFFERENTIAL_CASES raises the count for a longer sweep.
std::size_t CaseCount() {
  const char* value = std::getenv("KURSWANDLER_DIFFERENTIAL_CASES");
  return value != nullptr ? std::strtoull(value, nullptr, 10) : 1000000;
}

std::string WithComma(std::string text) {
  for (char& c : text) {
    if (c == '.') c = ',';
  }
  return text;
}

std::string WithDot(std::string text) {
  for (char& c : text) {
    if (c == ',') c = '.';
  }
  return text;
}

struct Reference {
  bool error = false;
  std::string number;
};

Reference ReferenceConvert(int position, const std::string& amountText) {
  const std::optional<std::int64_t> count =
      x87::CountFromSingle(x87::SingleOf(WithDot(amountText).c_str()), x87::FactorOf(position));
  if (!count) return {true, {}};
  return {false, std::string(x87::CountText(*count, ",").View())};
}

std::string Exact(long double value) {
  char text[256];
  std::snprintf(text, sizeof text, "%.80Lf", value);
  std::string result = text;
  while (result.back() == '0') result.pop_back();
  if (result.back() == '.') result.pop_back();
  return WithComma(result);
}

using x87::FactorOf;

class AmountGenerator {
 public:
  explicit AmountGenerator(std::uint64_t seed) : random_(seed) {}

  int Position() { return static_cast<int>(random_() % RowCount); }

  std::string Next(int position) {
    switch (random_() % 8) {
      case 0:
        return Typical();
      case 1:
        return NearHalfOfATenThousandth(position);
      case 2:
        return NearSingleMidpoint();
      case 3:
        return Around2To24();
      case 4:
        return LongDigits();
      case 5:
        return Tiny();
      case 6:
        return NearLimit(position);
      default:
        return Sign() + Exact(ldexpl(static_cast<long double>(random_() >> 11), Between(-80, 0)));
    }
  }

 private:
  int Between(int low, int high) {
    return low + static_cast<int>(random_() % static_cast<std::uint64_t>(high - low + 1));
  }
  std::string Sign() { return random_() % 4 == 0 ? "-" : ""; }
  std::string Digits(int count) {
    std::string digits;
    for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + random_() % 10);
    return digits;
  }

  std::string Typical() {
    std::string text = Sign() + Digits(Between(1, 10));
    if (random_() % 2 == 0) text += "," + Digits(Between(1, 4));
    return text;
  }

  // Single amounts whose product lands on or beside a tie of the count.
  std::string NearHalfOfATenThousandth(int position) {
    const long double count = static_cast<long double>(random_() >> Between(12, 60)) + 0.5L;
    float amount = static_cast<float>(count / 10000.0L / FactorOf(position));
    for (int step = Between(-2, 2); step != 0; step += step < 0 ? 1 : -1) {
      amount = std::nextafter(amount, step < 0 ? -INFINITY : INFINITY);
    }
    return Sign() + Exact(amount);
  }

  // Decimals at or next to a point halfway between two singles: rounding them to extended
  // first can land exactly on the midpoint, where rounding straight to single would not.
  std::string NearSingleMidpoint() {
    const float low = std::ldexp(static_cast<float>((random_() >> 40) | 0x800000), Between(-50, 40));
    const long double midpoint = (static_cast<long double>(low) + std::nextafter(low, INFINITY)) / 2;
    std::string text = Exact(midpoint);
    switch (random_() % 4) {
      case 0:
        break;
      case 1:
        text.resize(std::min(text.size(), static_cast<std::size_t>(Between(8, 40))));
        break;
      case 2:
        text += (text.find(',') == std::string::npos ? "," : "") + std::string(Between(1, 30), '0') + "1";
        break;
      default: {
        // Just below the midpoint: ...4999... with a long tail of nines.
        const long double below = midpoint - ldexpl(midpoint, -70);
        text = Exact(below) + std::string(Between(0, 20), '9');
        break;
      }
    }
    if (text.empty() || text.back() == '-' || text == ",") text = "1";
    return Sign() + text;
  }

  std::string Around2To24() {
    const long long base = 16777216LL * (1LL << Between(0, 3)) + Between(-8, 8);
    std::string text = std::to_string(base);
    switch (random_() % 4) {
      case 0:
        break;
      case 1:
        text += ",0000000000001";
        break;
      case 2:
        text += ",5";
        break;
      default:
        text += ",4999999999999999999999999";
        break;
    }
    return Sign() + text;
  }

  std::string LongDigits() {
    const int zeros = Between(0, 40);
    std::string digits = std::string(static_cast<std::size_t>(zeros), '0') + Digits(Between(20, 200));
    const auto point = std::min(digits.size(), static_cast<std::size_t>(Between(0, zeros + 30)));
    digits.insert(point, ",");
    return Sign() + digits;
  }

  std::string Tiny() { return Sign() + "0," + std::string(Between(6, 60), '0') + Digits(Between(1, 25)); }

  // Around the largest single and the largest amount whose count still fits.
  std::string NearLimit(int position) {
    float amount = random_() % 2 == 0
                       ? std::numeric_limits<float>::max()
                       : static_cast<float>(9223372036854775807.0L / 10000.0L / FactorOf(position));
    for (int step = Between(-3, 3); step != 0; step += step < 0 ? 1 : -1) {
      amount = std::nextafter(amount, step < 0 ? -INFINITY : INFINITY);
    }
    if (std::isinf(amount)) return Sign() + "340282356779733661637539395458142568447";
    return Sign() + Exact(amount);
  }

  std::mt19937_64 random_;
};

Extended FromLongDouble(long double value) {
  if (value == 0) return {std::signbit(value), 0, 0};
  int exponent = 0;
  const long double fraction = std::frexp(std::fabs(value), &exponent);
  return {value < 0, static_cast<std::uint64_t>(std::ldexp(fraction, 64)), exponent - 64};
}

TEST(HardwareDifferential, ConvertAmountMatchesX87OnGeneratedAmounts) {
  if (!HasX87) GTEST_SKIP() << "long double is not x87 extended";
  ASSERT_EQ(std::fegetround(), FE_TONEAREST);
  AmountGenerator generator(0x4B757273);
  const std::size_t cases = CaseCount();
  std::size_t failures = 0;
  std::size_t errors = 0;
  std::size_t doubleRoundings = 0;
  for (std::size_t i = 0; i < cases && failures < 20; ++i) {
    const int position = generator.Position();
    const std::string text = generator.Next(position);
    const Reference expected = ReferenceConvert(position, text);
    const std::string dotted = WithDot(text);
    if (std::strtof(dotted.c_str(), nullptr) != static_cast<float>(std::strtold(dotted.c_str(), nullptr))) {
      ++doubleRoundings;
    }
    try {
      const std::optional<ConversionResult> actual = ConvertAmount(position, text, ",");
      ASSERT_TRUE(actual.has_value());
      if (expected.error || actual->numberText != expected.number) {
        ++failures;
        ADD_FAILURE() << "position " << position << " amount '" << text << "': got " << actual->numberText
                      << ", hardware " << (expected.error ? "error" : expected.number);
      }
    } catch (const Exception& e) {
      ++errors;
      if (!expected.error) {
        ++failures;
        ADD_FAILURE() << "position " << position << " amount '" << text << "': got '" << e.what()
                      << "', hardware " << expected.number;
      }
    }
  }
  std::printf("%zu amounts, %zu out of range, %zu where rounding straight to single differs\n", cases, errors,
              doubleRoundings);
  EXPECT_GT(doubleRoundings, cases / 1000) << "the generator no longer reaches the double rounding";
}

TEST(HardwareDifferential, StrToFloatIsTheCorrectlyRoundedExtended) {
  if (!HasX87) GTEST_SKIP() << "long double is not x87 extended";
  AmountGenerator generator(0x5374724C);
  std::size_t failures = 0;
  for (std::size_t i = 0; i < CaseCount() / 4 && failures < 20; ++i) {
    const std::string text = generator.Next(generator.Position());
    const long double hardware = std::strtold(WithDot(text).c_str(), nullptr);
    if (std::fabs(hardware) < 1e-20L || std::fabs(hardware) >= 1e39L) continue;
    const Extended expected = FromLongDouble(hardware);
    const Extended actual = StrToFloat(text, ",");
    if (!(actual == expected)) {
      ++failures;
      ADD_FAILURE() << "'" << text << "'";
    }
  }
}

// Results recorded from the hardware, so that platforms without the x87 format are held
// to it too. The file is written once on an x87 machine:
//   conversion_tests --gtest_also_run_disabled_tests --gtest_filter='*RecordHardwareResults'
const std::string RecordedResults = std::string(KURSWANDLER_TEST_DATA_DIR) + "/x87-results.tsv";

TEST(HardwareDifferential, DISABLED_RecordHardwareResults) {
  if (!HasX87) GTEST_SKIP() << "long double is not x87 extended";
  AmountGenerator generator(0x52656364);
  std::FILE* out = std::fopen(RecordedResults.c_str(), "w");
  ASSERT_NE(out, nullptr);
  for (int i = 0; i < 8000; ++i) {
    const int position = generator.Position();
    const std::string text = generator.Next(position);
    const Reference expected = ReferenceConvert(position, text);
    std::fprintf(out, "%d\t%s\t%s\n", position, text.c_str(),
                 expected.error ? "error" : expected.number.c_str());
  }
  std::fclose(out);
}

TEST(RecordedHardwareResults, MatchOnThisPlatform) {
  std::FILE* in = std::fopen(RecordedResults.c_str(), "r");
  ASSERT_NE(in, nullptr) << RecordedResults;
  std::size_t lines = 0;
  std::size_t failures = 0;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, in) != nullptr && failures < 20) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    const std::size_t first = line.find('\t');
    const std::size_t second = line.find('\t', first + 1);
    ASSERT_NE(second, std::string::npos) << line;
    const int position = std::stoi(line.substr(0, first));
    const std::string text = line.substr(first + 1, second - first - 1);
    const std::string expected = line.substr(second + 1);
    std::string actual;
    try {
      actual = ConvertAmount(position, text, ",")->numberText;
    } catch (const Exception&) {
      actual = "error";
    }
    if (actual != expected) {
      ++failures;
      ADD_FAILURE() << "position " << position << " amount '" << text << "': got " << actual << ", hardware "
                    << expected;
    }
    ++lines;
  }
  std::fclose(in);
  EXPECT_EQ(lines, 8000U);
}

// The largest single amount whose count still fits converts; the next one up is an error.
TEST(HardwareDifferential, LargestConvertibleAmountAtEveryPosition) {
  if (!HasX87) GTEST_SKIP() << "long double is not x87 extended";
  for (int position = 0; position < RowCount; ++position) {
    for (const float sign : {1.0F, -1.0F}) {
      std::uint32_t low = 0x3F800000;  // 1.0, converts everywhere
      std::uint32_t high = 0x7F7FFFFF;
      while (high - low > 1) {  // the reference is monotonic in the amount
        const std::uint32_t middle = low + (high - low) / 2;
        float amount;
        std::memcpy(&amount, &middle, sizeof amount);
        (ReferenceConvert(position, Exact(sign * amount)).error ? high : low) = middle;
      }
      for (const std::uint32_t bits : {low, high}) {
        float amount;
        std::memcpy(&amount, &bits, sizeof amount);
        const std::string text = Exact(sign * amount);
        const Reference expected = ReferenceConvert(position, text);
        if (expected.error) {
          EXPECT_THROW(ConvertAmount(position, text, ","), Exception) << position << " " << text;
        } else {
          EXPECT_EQ(ConvertAmount(position, text, ",")->numberText, expected.number)
              << position << " " << text;
        }
      }
    }
  }
}

}  // namespace
}  // namespace kurswandler
