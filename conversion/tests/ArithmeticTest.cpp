// The integer building blocks: the portable paths of the 128-bit wrapper, the one
// rounding rule, and the rendering of a count.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <kurswandler/AmountConversion.h>

#include "DecimalDigits.h"
#include "DecimalReader.h"
#include "ExtendedNumber.h"
#include "FixedPointProduct.h"
#include "ReferenceUint128.h"
#include "WideInteger.h"

namespace kurswandler {
namespace {

ReferenceUint128 Native(Uint128 value) {
  return (static_cast<ReferenceUint128>(value.high) << 64) | value.low;
}

// The generic paths serve constant evaluation and compilers without 128-bit support, so
// they must agree with the hardware wherever it exists, and with plain limbs elsewhere.
TEST(WideInteger, GenericPathsAgreeWithNativeArithmetic) {
  std::mt19937_64 random(20020101);
  const std::uint64_t edges[] = {0,         1, 2, 0xFFFFFFFFULL, 0x100000000ULL, UINT64_MAX, UINT64_MAX - 1,
                                 1ULL << 63};
  auto pick = [&](int i) { return i < 8 ? edges[i] : random() >> (random() % 64); };
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t a = pick(i % 16);
    const std::uint64_t b = pick((i / 16) % 16);
    EXPECT_EQ(Native(detail::MultiplyFullGeneric(a, b)), static_cast<ReferenceUint128>(a) * b);
    const std::uint64_t divisor = b == 0 ? 1 : b;
    const Uint128 dividend{a % divisor, random()};
    const NarrowQuotient generic = detail::DivideNarrowGeneric(dividend, divisor);
    EXPECT_EQ(generic.quotient, static_cast<std::uint64_t>(Native(dividend) / divisor));
    EXPECT_EQ(generic.remainder, static_cast<std::uint64_t>(Native(dividend) % divisor));
  }
}

// The division through a reciprocal replaces a hardware division everywhere, so it must
// give the same quotient and remainder, at the edges of its range too.
TEST(WideInteger, DivisionThroughTheReciprocalIsExact) {
  std::mt19937_64 random(19990101);
  for (int i = 0; i < 100000; ++i) {
    std::uint64_t divisor = random() | (std::uint64_t{1} << 63);
    if (i % 7 == 0) divisor = std::uint64_t{1} << 63;
    if (i % 11 == 0) divisor = UINT64_MAX;
    std::uint64_t high = random() % divisor;
    if (i % 5 == 0) high = divisor - 1;
    if (i % 13 == 0) high = 0;
    const Uint128 dividend{high, i % 3 == 0 ? UINT64_MAX : random()};
    const NarrowQuotient division = DivideNarrow(dividend, MakeReciprocal(divisor));
    const auto quotient = static_cast<std::uint64_t>(Native(dividend) / divisor);
    ASSERT_EQ(division.quotient, quotient) << divisor;
    ASSERT_EQ(division.remainder, static_cast<std::uint64_t>(Native(dividend) % divisor)) << divisor;
    // The reader rounds from the first estimate where it lies far enough from a tie.
    const std::uint64_t estimate = EstimateQuotient(dividend, MakeReciprocal(divisor)).high;
    ASSERT_TRUE(estimate <= quotient && quotient - estimate <= 2) << divisor << " " << estimate;
  }
}

TEST(WideInteger, WideProductIsTheFullProduct) {
  std::mt19937_64 random(19990102);
  const Uint128 edges[] = {{0, 0}, {0, 1}, {UINT64_MAX, UINT64_MAX}, {1ULL << 63, 0}, {0, UINT64_MAX}};
  for (int i = 0; i < 20000; ++i) {
    const Uint128 a = i < 25 ? edges[i % 5] : Uint128{random() >> (random() % 64), random()};
    const Uint128 b = i < 25 ? edges[i / 5] : Uint128{random(), random() >> (random() % 64)};
    const Uint256 product = MultiplyWide(a, b);
    // Schoolbook in 32-bit pieces, independent of the code under test.
    std::uint32_t x[4], y[4];
    for (int k = 0; k < 4; ++k) {
      x[k] = static_cast<std::uint32_t>(static_cast<std::uint64_t>(Native(a) >> (32 * k)));
      y[k] = static_cast<std::uint32_t>(static_cast<std::uint64_t>(Native(b) >> (32 * k)));
    }
    std::uint64_t z[8] = {};
    for (int j = 0; j < 4; ++j) {
      std::uint64_t carry = 0;
      for (int k = 0; k < 4; ++k) {
        const std::uint64_t t = static_cast<std::uint64_t>(x[j]) * y[k] + z[j + k] + carry;
        z[j + k] = t & 0xFFFFFFFFU;
        carry = t >> 32;
      }
      z[j + 4] = carry;
    }
    EXPECT_EQ(product.low, (Uint128{z[3] << 32 | z[2], z[1] << 32 | z[0]}));
    EXPECT_EQ(product.high, (Uint128{z[7] << 32 | z[6], z[5] << 32 | z[4]}));
  }
}

// The decimal digits of a 128-bit value, by a road of their own.
std::string Decimal(Uint128 value) {
  std::string digits = "0";
  for (int bit = 127; bit >= 0; --bit) {
    digits = MultiplyDigits(digits, 2, static_cast<unsigned>(ShiftRight(value, bit).low & 1U));
  }
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  return digits;
}

bool Less(const std::string& a, const std::string& b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// Every power of ten of the wide reader, checked against 10^p in decimal digits:
// t * 2^e <= 10^p < (t + 1) * 2^e, with equality exactly where the table says so.
// A run of digits may end anywhere within an eight-byte word, or after it; the digits
// before the end are read in one step. Every split of 19 digits by the separator, with a
// blank or the text's end after them, and a letter that ends the run too early.
TEST(DecimalReader, RunsEndingAtEveryByteOfAWordKeepTheirDigits) {
  const std::string digits = "1234567890123456789";
  for (std::size_t split = 0; split <= digits.size(); ++split) {
    for (const std::string_view tail : {"", " ", "        "}) {
      const std::string text = digits.substr(0, split) + "," + digits.substr(split) + std::string(tail);
      const std::optional<DecimalNumber> number = ScanDecimal(text, ",");
      ASSERT_TRUE(number.has_value()) << text;
      EXPECT_EQ(number->value, 1234567890123456789U) << text;
      EXPECT_EQ(number->integerDigits, static_cast<std::int64_t>(split)) << text;
      EXPECT_EQ(number->fractionDigits, static_cast<std::int64_t>(digits.size() - split)) << text;
    }
    EXPECT_FALSE(
        ScanDecimal(digits.substr(0, split) + "x" + digits.substr(split) + "        ", ",").has_value())
        << split;
  }
}

// A short amount goes to single precision in one step where the first estimate of its
// quotient lies far from a tie of single precision, else through the division and both
// roundings. Every tie (2K + 1) / 2^p with 24-bit K and 1 to 16 fraction digits is exact
// in 19 digits; it and its neighbours a few units of the last digit away put the quotient
// on the tie and at either edge of the estimate's window around it.
TEST(DecimalReader, SingleInOneStepIsBothRoundings) {
  std::mt19937_64 random(20020228);
  for (int p = 1; p <= 16; ++p) {
    for (int i = 0; i < 400; ++i) {
      const std::uint64_t tie = ((random() % (std::uint64_t{1} << 23) + (std::uint64_t{1} << 23)) * 2 + 1);
      const std::uint64_t digits = tie * PowersOfFive64[static_cast<std::size_t>(p)];
      ASSERT_LT(digits, 10'000'000'000'000'000'000U);
      for (const std::int64_t offset : {0, 1, -1, 2, -2, 3, -3, 4, -4, 7, -7, 1000, -1000}) {
        const std::uint64_t value = digits + static_cast<std::uint64_t>(offset);
        for (const bool negative : {false, true}) {
          const Extended twoSteps =
              RoundToBits(DecimalToBinaryFast(negative, value, p, ExtendedBits), SingleBits);
          ASSERT_EQ(DecimalToSingleFast(negative, value, p), twoSteps) << value << " / 10^" << p;
        }
      }
    }
  }
  // And amounts as typed, with any number of digits, integers included.
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t value = (random() >> (random() % 64)) % 10'000'000'000'000'000'000U;
    const int fractionDigits = static_cast<int>(random() % 20);
    if (value == 0) continue;
    ASSERT_EQ(DecimalToSingleFast(false, value, fractionDigits),
              RoundToBits(DecimalToBinaryFast(false, value, fractionDigits, ExtendedBits), SingleBits))
        << value << " / 10^" << fractionDigits;
  }
}

// Leading and trailing zeros are counted word by word and then within one word: every
// count from none to past two words, with short texts and texts that are all zeros.
TEST(DecimalReader, ZerosAroundTheDigitsEndAtEveryByteOfAWord) {
  for (std::size_t zeros = 0; zeros <= 17; ++zeros) {
    const std::string z(zeros, '0');
    struct Case {
      std::string text;
      std::string whole;
      std::string fraction;
      std::int64_t exponent;
      std::int64_t leadingExponent;
    };
    const Case cases[] = {
        {"0," + z + "25", "", "25", -static_cast<std::int64_t>(zeros) - 2,
         -static_cast<std::int64_t>(zeros) - 1},
        {z + "25,5", "25", "5", -1, 1},
        {"25,5" + z, "25", "5", -1, 1},
        {"0,25" + z, "", "25", -2, -1},
        {"25," + z, "25", "", 0, 1},
        {"3" + z + "," + z + "4" + z, "3" + z, z + "4", -static_cast<std::int64_t>(zeros) - 1,
         static_cast<std::int64_t>(zeros)},
    };
    for (const Case& c : cases) {
      const std::optional<DecimalNumber> number = ScanDecimal(c.text, ",");
      ASSERT_TRUE(number.has_value()) << c.text;
      const SignificantDigits digits = FindSignificantDigits(*number);
      EXPECT_EQ(digits.whole, c.whole) << c.text;
      EXPECT_EQ(digits.fraction, c.fraction) << c.text;
      EXPECT_EQ(digits.exponent, c.exponent) << c.text;
      EXPECT_EQ(digits.leadingExponent, c.leadingExponent) << c.text;
    }
    // A separator that ends in a zero is no part of the fraction's zeros.
    const std::string oddText = "5555x0" + z;
    const std::optional<DecimalNumber> odd = ScanDecimal(oddText, "x0");
    ASSERT_TRUE(odd.has_value());
    EXPECT_EQ(FindSignificantDigits(*odd).whole, "5555") << zeros;
    EXPECT_EQ(FindSignificantDigits(*odd).fraction, "") << zeros;
    const std::string zeroText = z + "0," + z;
    const std::optional<DecimalNumber> zero = ScanDecimal(zeroText, ",");
    ASSERT_TRUE(zero.has_value());
    EXPECT_EQ(FindSignificantDigits(*zero).Count(), 0) << zeros;
  }
}

TEST(DecimalReader, PowersOfTenAreTheTruncatedPowers) {
  for (int p = SmallestPowerOfTen; p <= LargestPowerOfTen; ++p) {
    const PowerOfTen& power = PowersOfTen[static_cast<std::size_t>(p - SmallestPowerOfTen)];
    ASSERT_EQ(power.significand.high >> 63, 1U) << p;
    // Both sides times 2^max(0, -e) * 10^max(0, -p), so that all are integers.
    std::string low = Decimal(power.significand);
    std::string high = Decimal(Add(power.significand, MakeUint128(1)));
    std::string ten = "1";
    for (int k = 0; k < p; ++k) ten = MultiplyDigits(ten, 10);
    for (int k = 0; k < -p; ++k) {
      low = MultiplyDigits(low, 10);
      high = MultiplyDigits(high, 10);
    }
    for (int k = 0; k < power.exponent; ++k) {
      low = MultiplyDigits(low, 2);
      high = MultiplyDigits(high, 2);
    }
    for (int k = 0; k < -power.exponent; ++k) ten = MultiplyDigits(ten, 2);
    EXPECT_FALSE(Less(ten, low)) << "above 10^" << p;
    EXPECT_TRUE(Less(ten, high)) << "a unit or more below 10^" << p;
    EXPECT_EQ(low == ten, power.exact) << p;
    EXPECT_EQ(power.exact, p >= 0) << p;
  }
}

// The digits read at compile time too, down to the exact comparison: 1 + 2^-53 is the
// halfway point between the double 1 and the next one up.
constexpr SignificantDigits CompileTimeDigits(std::string_view text) {
  return FindSignificantDigits(*ScanDecimal(text, ","));
}
constexpr std::string_view DoubleTie = "1,00000000000000011102230246251565404236316680908203125";
constexpr std::string_view AboveDoubleTie = "1,000000000000000111022302462515654042363166809082031250001";
constexpr bool LeftToTheExactComparison(const SignificantDigits& digits, int bits) {
  Halfway halfway;
  return DecimalToBinaryWide(false, digits, bits, halfway).IsZero();
}
static_assert(LeftToTheExactComparison(CompileTimeDigits(DoubleTie), DoubleBits));
static_assert(*DecimalToBinary(*ScanDecimal(DoubleTie, ","), DoubleBits) == Extended{false, 1ULL << 52, -52});
static_assert(*DecimalToBinary(*ScanDecimal(AboveDoubleTie, ","), DoubleBits) ==
              Extended{false, (1ULL << 52) + 1, -52});

// The exact comparison against the halfway points' own digits, with no hardware, so that
// it holds on every processor: at each width, the point goes to the even neighbour, its
// digits cut short go down, and a non-zero digit far behind it goes up, across the range
// the reader covers. Most of them the wide path leaves to the exact comparison.
TEST(DecimalReader, HalfwayPointsRoundByTheirDigits) {
  std::mt19937_64 random(0x48616C66);
  std::size_t compared = 0;
  std::size_t exact = 0;
  for (int i = 0; i < 12000; ++i) {
    const int bits = i % 3 == 0 ? SingleBits : (i % 3 == 1 ? DoubleBits : ExtendedBits);
    const std::uint64_t m = (random() >> (64 - bits)) | (std::uint64_t{1} << (bits - 1));
    const int e = -64 - bits + static_cast<int>(random() % 190);  // m * 2^e from 2^-66 to 2^129
    const std::string halfway = HalfwayText(m, e);
    const std::optional<DecimalNumber> tie = ScanDecimal(halfway, ",");
    ASSERT_TRUE(tie.has_value()) << halfway;
    const SignificantDigits digits = FindSignificantDigits(*tie);
    if (digits.leadingExponent < -20 || digits.leadingExponent > 38) continue;
    // m + 1 may carry into a new bit, and at 64 bits wrap to zero.
    const auto next = [bits, e](std::uint64_t significand) {
      const bool carried = bits == 64 ? significand == 0 : significand >> bits != 0;
      return carried ? Extended{false, std::uint64_t{1} << (bits - 1), e + 1}
                     : Extended{false, significand, e};
    };
    struct Case {
      std::string text;
      Extended expected;
    };
    std::vector<Case> cases = {
        {halfway, next(m + (m & 1U))},
        {halfway + (e >= 1 ? "," : "") + std::string(static_cast<std::size_t>(random() % 40), '0') + "1",
         next(m + 1)}};
    if (e < 1) {  // the point's last digit is a 5: cut off, the value lies just below it
      const auto count = static_cast<std::size_t>(digits.Count());
      const std::size_t least = static_cast<std::size_t>(bits) * 3 / 10 + 3;  // still above m * 2^e
      const std::size_t keep = std::max(least, count - 1 - static_cast<std::size_t>(random() % 12));
      if (keep < count) cases.push_back({KeepSignificantDigits(halfway, keep), next(m)});
    }
    for (Case& c : cases) {
      const bool negative = random() % 2 == 0;
      if (negative) c.text = "-" + c.text;
      c.expected.negative = negative;
      const std::optional<DecimalNumber> number = ScanDecimal(c.text, ",");
      ASSERT_TRUE(number.has_value()) << c.text;
      const SignificantDigits caseDigits = FindSignificantDigits(*number);
      if (caseDigits.Count() > FastDigits && LeftToTheExactComparison(caseDigits, bits)) ++exact;
      ++compared;
      ASSERT_EQ(DecimalToBinary(*number, bits), c.expected) << c.text << " to " << bits << " bits";
    }
  }
  EXPECT_GT(exact, compared / 2);
}

struct Rounding {
  const char* name;
  std::uint64_t value;
  int dropBits;
  bool sticky;
  std::uint64_t expected;
};

void PrintTo(const Rounding& c, std::ostream* os) { *os << c.name; }

class RoundShiftCase : public testing::TestWithParam<Rounding> {};

TEST_P(RoundShiftCase, RoundsToNearestWithTiesToEven) {
  const Rounding& c = GetParam();
  EXPECT_EQ(RoundShift(MakeUint128(c.value), c.dropBits, c.sticky), MakeUint128(c.expected));
}

constexpr Rounding Roundings[] = {
    {"BelowHalfDown", 0b1001, 2, false, 0b10},
    {"AboveHalfUp", 0b1011, 2, false, 0b11},
    {"TieToEvenDown", 0b1010, 2, false, 0b10},
    {"TieToEvenUp", 0b1110, 2, false, 0b100},
    {"StickyBreaksTieUp", 0b1010, 2, true, 0b11},
    {"StickyBelowHalfStaysDown", 0b1001, 2, true, 0b10},
    {"NothingDropped", 0b1011, 0, false, 0b1011},
    {"EverythingDroppedBelowHalf", UINT64_MAX, 65, false, 0},
    {"FarBeyondTheWidth", UINT64_MAX, 200, false, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, RoundShiftCase, testing::ValuesIn(Roundings),
                         [](const testing::TestParamInfo<Rounding>& test) { return test.param.name; });

// The one-word form, which the count is rounded with, against the wide one above: every
// width it takes, each with the kept bits at both ends of the word and the dropped ones
// around one half.
TEST(RoundShift, OneWordAgreesWithTheWideForm) {
  for (int drop = 1; drop <= 63; ++drop) {
    const std::uint64_t half = std::uint64_t{1} << (drop - 1);
    const std::uint64_t most = UINT64_MAX >> drop;
    for (const std::uint64_t kept : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{2}, most - 1, most}) {
      for (const std::uint64_t dropped :
           {std::uint64_t{0}, std::uint64_t{1}, half - 1, half, half + 1, 2 * half - 1}) {
        const std::uint64_t value = (kept << drop) | dropped;
        EXPECT_EQ(MakeUint128(RoundShift(value, drop)), RoundShift(MakeUint128(value), drop, false))
            << value << " without " << drop << " bits";
      }
    }
  }
}

// The product goes to double in one rounding unless the bits below the kept 53 lie where
// the rounding to extended can move them onto a tie or off it. Every ending of those 11
// bits around the tie and at both ends, each with the bits below them at zero, at one
// half and around it, and with the kept bits even, odd and all ones, against the two
// roundings one after the other.
TEST(RoundToDoubleTwice, IsBothRoundings) {
  std::mt19937_64 random(20020301);
  const std::uint64_t endings[] = {0, 1, 0x3FD, 0x3FE, 0x3FF, 0x400, 0x401, 0x402, 0x7FE, 0x7FF};
  const std::uint64_t lows[] = {0, 1, (1ULL << 63) - 1, 1ULL << 63, (1ULL << 63) + 1, UINT64_MAX};
  for (int i = 0; i < 3000; ++i) {
    std::uint64_t kept = random() | (1ULL << 63);
    if (i % 3 == 0) kept |= ~std::uint64_t{0} >> 1;  // all ones: the rounding carries
    for (const std::uint64_t ending : endings) {
      const std::uint64_t high = (kept & ~std::uint64_t{0x7FF}) | ending;
      for (const std::uint64_t low : {lows[i % 6], random()}) {
        const bool negative = i % 2 == 0;
        const Extended extended =
            RoundFilled(negative, high, (low >> 63) != 0, (low << 1) != 0, -70, ExtendedBits);
        const Extended twice =
            RoundFilled(negative, extended.significand, false, false, extended.exponent, DoubleBits);
        ASSERT_EQ(RoundToDoubleTwice(negative, high, low, -70), twice) << high << " " << low;
      }
    }
  }
}

TEST(RoundToBits, CarryIntoANewLeadingBitRenormalises) {
  // 2^65 - 1 rounded to 64 bits is 2^65, held as 2^63 * 2^2.
  const Extended rounded = RoundToBits(false, Uint128{1, UINT64_MAX}, 0, false, 64);
  EXPECT_EQ(rounded, (Extended{false, 1ULL << 63, 2}));
  // A short value is widened, not rounded: 3 as a single is 0xC00000 * 2^-22.
  EXPECT_EQ(RoundToBits(true, MakeUint128(3), 0, false, 24), (Extended{true, 0xC00000, -22}));
}

struct Rendering {
  std::int64_t count;
  std::string_view separator;
  std::string_view text;
};

TEST(CurrToStr, ShowsTheFractionWithoutTrailingZerosAndNoGrouping) {
  const Rendering cases[] = {
      {511241, ",", "51,1241"},
      {1955830, ",", "195,583"},
      {50000, ",", "5"},
      {0, ",", "0"},
      {62, ",", "0,0062"},
      {-1, ",", "-0,0001"},
      {-50000, ".", "-5"},
      {19362700000, ",", "1936270"},
      {INT64_MAX, ",", "922337203685477,5807"},
      {INT64_MIN, ",", "-922337203685477,5808"},
      {15000, "\xD9\xAB",
       "1\xD9\xAB"
       "5"},
      // Integer digits are written in a word of four or in words of eight: both sides of
      // each word's edge.
      {99990000, ",", "9999"},
      {100000000, ",", "10000"},
      {999999990000, ",", "99999999"},
      {1000000000000, ",", "100000000"},
      {-1000000000001, ",", "-100000000,0001"},
      {10000, ",", "1"},
      // A separator of three bytes is appended after the digits, not written beside them.
      {INT64_MIN, "\xE2\x8E\x96",
       "-922337203685477\xE2\x8E\x96"
       "5808"},
  };
  for (const Rendering& c : cases) EXPECT_EQ(CurrToStr(Currency{c.count}, c.separator), c.text) << c.count;
  // One longer than any locale's is rendered apart; here with the longest text.
  const std::string longSeparator(50, '~');
  EXPECT_EQ(CurrToStr(Currency{INT64_MIN}, longSeparator), "-922337203685477" + longSeparator + "5808");
}

}  // namespace
}  // namespace kurswandler
