// The integer building blocks: the portable paths of the 128-bit wrapper, the one
// rounding rule, and the rendering of a count.
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "AmountConversion.h"
#include "ExtendedNumber.h"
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
                         [](const testing::TestParamInfo<Rounding>& info) { return info.param.name; });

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
  };
  for (const Rendering& c : cases) EXPECT_EQ(CurrToStr(Currency{c.count}, c.separator), c.text) << c.count;
}

}  // namespace
}  // namespace kurswandler
