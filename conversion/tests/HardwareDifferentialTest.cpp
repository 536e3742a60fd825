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

#include <kurswandler/AmountConversion.h>
#include <kurswandler/ConversionTable.h>

#include "ConversionDetail.h"
#include "DecimalDigits.h"
#include "DecimalReader.h"
#include "X87Reference.h"

namespace kurswandler {
namespace {

constexpr bool HasX87 = x87::Available;

// KURSWANDLER_DIFFERENTIAL_CASES raises the count for a longer sweep.
std::size_t CaseCount() {
  const char* value = std::getenv("KURSWANDLER_DIFFERENTIAL_CASES");
  return value != nullptr ? static_cast<std::size_t>(std::strtoull(value, nullptr, 10)) : 1000000;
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
        text += (text.find(',') == std::string::npos ? "," : "") +
                std::string(static_cast<std::size_t>(Between(1, 30)), '0') + "1";
        break;
      default: {
        // Just below the midpoint: ...4999... with a long tail of nines.
        const long double below = midpoint - ldexpl(midpoint, -70);
        text = Exact(below) + std::string(static_cast<std::size_t>(Between(0, 20)), '9');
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

  std::string Tiny() {
    return Sign() + "0," + std::string(static_cast<std::size_t>(Between(6, 60)), '0') +
           Digits(Between(1, 25));
  }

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

// Amounts for the reader's fast, wide and exact paths: halfway points between extended
// values and their neighbours at many lengths, digit counts at the paths' borders, and
// long runs of zeros.
class LongDigitGenerator {
 public:
  explicit LongDigitGenerator(std::uint64_t seed) : random_(seed) {}

  int Position() { return static_cast<int>(random_() % RowCount); }

  std::string Next() {
    const std::string sign = random_() % 4 == 0 ? "-" : "";
    switch (random_() % 4) {
      case 0:
      case 1:
        return sign + NearHalfway();
      case 2:
        return sign + AtDigitBorder();
      default:
        return sign + WithZeros();
    }
  }

  // The halfway point itself (a tie), or cut to fewer digits (just below it), or with a
  // non-zero digit far behind it (just above). Half of them also lie next to a point
  // halfway between two singles, where the second rounding then decides.
  std::string NearHalfway() {
    std::uint64_t m = random_() | (std::uint64_t{1} << 63);
    if (random_() % 2 == 0)
      m = (m & ~((std::uint64_t{1} << 40) - 1)) | ((std::uint64_t{1} << 39) - random_() % 2);
    std::string halfway = HalfwayText(m, Between(-130, 62));
    switch (random_() % 4) {
      case 0:
        return halfway;
      case 1:
        return KeepSignificantDigits(halfway, static_cast<std::size_t>(Between(17, 45)));
      case 2:
        return halfway + (halfway.find(',') == std::string::npos ? "," : "") +
               std::string(static_cast<std::size_t>(Between(0, 60)), '0') + "1";
      default: {
        // Just below by a little: ...xyz - 1 in the last place, carried through zeros.
        std::string below = KeepSignificantDigits(halfway, static_cast<std::size_t>(Between(19, 45)));
        for (auto it = below.rbegin(); it != below.rend(); ++it) {
          if (*it == ',') continue;
          if (*it != '0') {
            --*it;
            break;
          }
          *it = '9';
        }
        return below + std::string(static_cast<std::size_t>(Between(0, 3)), '9');
      }
    }
  }

  // 19/20 digits (fast and wide paths), 27/28 fraction digits, 38/39 digits (wide and
  // exact paths), with the first digit anywhere from 10^-20 to 10^38.
  std::string AtDigitBorder() {
    static constexpr int Counts[] = {18, 19, 20, 21, 27, 28, 37, 38, 39, 40};
    const int count = Counts[random_() % std::size(Counts)];
    std::string digits = Digits(count);
    digits[0] = static_cast<char>('1' + random_() % 9);
    const int leading = Between(-20, 38);  // the power of ten of the first digit
    std::string text;
    if (leading < 0) {
      text = "0," + std::string(static_cast<std::size_t>(-leading - 1), '0') + digits;
    } else if (leading + 1 >= count) {
      text = digits + std::string(static_cast<std::size_t>(leading + 1 - count), '0');
    } else {
      const auto point = static_cast<std::size_t>(leading) + 1;
      text = digits.substr(0, point) + "," + digits.substr(point);
    }
    if (random_() % 3 == 0) text = std::string(static_cast<std::size_t>(Between(1, 30)), '0') + text;
    if (random_() % 3 == 0) {
      text += (text.find(',') == std::string::npos ? "," : "") +
              std::string(static_cast<std::size_t>(Between(1, 40)), '0');
    }
    return text;
  }

  // Long runs of zeros before, inside and after the digits: they carry no value, and the
  // reader must neither count them as digits nor lose a digit behind them.
  std::string WithZeros() {
    const auto zeros = [this] { return std::string(static_cast<std::size_t>(Between(1, 3000)), '0'); };
    const std::string digits = Digits(Between(1, 25));
    switch (random_() % 4) {
      case 0:
        return zeros() + digits + "," + Digits(Between(0, 5));
      case 1:
        return digits + "," + Digits(Between(0, 5)) + zeros();
      case 2:
        return "1," + zeros() + digits;
      default:
        return "0," + std::string(static_cast<std::size_t>(Between(15, 22)), '0') + digits + zeros();
    }
  }

 private:
  int Between(int low, int high) {
    return low + static_cast<int>(random_() % static_cast<std::uint64_t>(high - low + 1));
  }
  std::string Digits(int count) {
    std::string digits;
    for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + random_() % 10);
    return digits;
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

TEST(HardwareDifferential, LongDigitAmountsMatchX87) {
  if (!HasX87) GTEST_SKIP() << "long double is not x87 extended";
  LongDigitGenerator generator(0x4C6F6E67);
  std::size_t failures = 0;
  for (std::size_t i = 0; i < CaseCount() / 10 && failures < 20; ++i) {
    const int position = generator.Position();
    const std::string text = generator.Next();
    const long double hardware = std::strtold(WithDot(text).c_str(), nullptr);
    // Clear of 10^-20, below which amounts read as zero: one just below may round up to it.
    if (std::fabs(hardware) > 1.000001e-20L && std::fabs(hardware) < 1e39L &&
        !(StrToFloat(text, ",") == FromLongDouble(hardware))) {
      ++failures;
      ADD_FAILURE() << "read '" << text << "'";
    }
    const Reference expected = ReferenceConvert(position, text);
    try {
      const std::string actual = ConvertAmount(position, text, ",")->numberText;
      if (expected.error || actual != expected.number) {
        ++failures;
        ADD_FAILURE() << "position " << position << " amount '" << text << "': got " << actual
                      << ", hardware " << (expected.error ? "error" : expected.number);
      }
    } catch (const Exception& e) {
      if (!expected.error) {
        ++failures;
        ADD_FAILURE() << "position " << position << " amount '" << text << "': got '" << e.what()
                      << "', hardware " << expected.number;
      }
    }
  }
}

// The wide path either rounds as the hardware does or leaves the amount to the exact path,
// which then does, and it does leave every halfway point of up to 38 digits that its power
// of ten cannot hold exactly. Cut to 37 to 42 digits, such points fall inside its error
// bound or just outside it: both must occur, or the bound is not what its proof says.
TEST(HardwareDifferential, WideReaderDecidesOnlyOutsideItsErrorBound) {
  if (!HasX87) GTEST_SKIP() << "long double is not x87 extended";
  std::mt19937_64 random(0x57696465);
  std::size_t decided = 0;
  std::size_t undecided = 0;
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t m = random() | (std::uint64_t{1} << 63);
    const int e = -60 + static_cast<int>(random() % 120);
    const std::string halfway = HalfwayText(m, e);
    // The hardware, too, must see a tie here, which goes to the even neighbour.
    ASSERT_EQ(FromLongDouble(std::strtold(WithDot(halfway).c_str(), nullptr)),
              (Extended{false, m + (m & 1U), e}))
        << halfway;
    const bool exactTie = random() % 4 == 0;
    const std::string text =
        exactTie ? halfway : KeepSignificantDigits(halfway, 37 + static_cast<std::size_t>(random() % 6));
    const std::optional<DecimalNumber> number = ScanDecimal(text, ",");
    ASSERT_TRUE(number.has_value()) << text;
    const SignificantDigits digits = FindSignificantDigits(*number);
    if (digits.leadingExponent < -20 || digits.leadingExponent > 38 || digits.Count() <= FastDigits) continue;
    Halfway left;
    const Extended wide = DecimalToBinaryWide(false, digits, ExtendedBits, left);
    if (exactTie && digits.Count() <= 38 && digits.exponent < 0) {
      EXPECT_TRUE(wide.IsZero()) << "a tie decided by an inexact power: " << text;
    }
    const Extended hardware = FromLongDouble(std::strtold(WithDot(text).c_str(), nullptr));
    if (wide.IsZero()) {  // the exact comparison then rounds as the hardware does
      ++undecided;
      EXPECT_EQ(DecimalToBinaryExact(false, digits, left, ExtendedBits), hardware) << text;
      continue;
    }
    ++decided;
    EXPECT_EQ(wide, hardware) << text;
  }
  std::printf("%zu decided, %zu left to the exact path\n", decided, undecided);
  EXPECT_GT(decided, 1000U);
  EXPECT_GT(undecided, 1000U);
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
          EXPECT_THROW((void)ConvertAmount(position, text, ","), Exception) << position << " " << text;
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
