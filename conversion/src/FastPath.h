// The reader's fast path: up to 19 significant digits and up to 27 fraction digits, the
// value rounded correctly through one division by a power of five; to single precision by
// way of extended, most often from the division's first estimate alone.
#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "ExtendedNumber.h"
#include "Powers.h"
#include "WideInteger.h"

namespace kurswandler {

// The digits fit in 64 bits, and 5^27 is below 2^63, so the value digits / 10^q =
// digits / 5^q * 2^-q is one 128-by-64-bit division by a constant of this table.
inline constexpr int FastFractionDigits = 27;

// 5^q shifted to fill 64 bits (5^q * 2^shift has its top bit set), with its reciprocal.
inline constexpr std::array<Reciprocal, FastFractionDigits + 1> FiveDivisors = [] {
  std::array<Reciprocal, FastFractionDigits + 1> divisors{};
  for (std::size_t q = 0; q < divisors.size(); ++q)
    divisors[q] = MakeReciprocal(PowersOfFive64[q] << std::countl_zero(PowersOfFive64[q]));
  return divisors;
}();

// shift - q, what the divisor's shift and 10^-q = 5^-q * 2^-q add to the exponent. A table
// of its own: with the reciprocals, an entry would take 24 bytes, and finding it would
// cost a multiplication, kept in memory through the division.
inline constexpr std::array<int, FastFractionDigits + 1> FiveExponents = [] {
  std::array<int, FastFractionDigits + 1> exponents{};
  for (std::size_t q = 0; q < exponents.size(); ++q)
    exponents[q] = std::countl_zero(PowersOfFive64[q]) - static_cast<int>(q);
  return exponents;
}();

// The digits are shifted to fill 64 bits, n = value * 2^a, and so is the divisor,
// d = 5^q * 2^shift. Dividing n * 2^64, or n * 2^63 when n >= d, by d leaves a quotient of
// exactly 64 bits (n / d lies between 1/2 and 2): the dividend, and the power of two that
// a unit of the quotient stands for.
struct FastDivision {
  Uint128 dividend;
  const Reciprocal* divisor = nullptr;
  int exponent = 0;
};

constexpr FastDivision PrepareFastDivision(std::uint64_t value, int fractionDigits) {
  assert(value != 0 && fractionDigits > 0);
  const int valueShift = std::countl_zero(value);
  const std::uint64_t normalised = value << valueShift;
  const auto q = static_cast<std::size_t>(fractionDigits);
  // Without a branch: whether the digits lie above the divisor is as good as random.
  const auto halved = static_cast<std::uint64_t>(normalised >= FiveDivisors[q].divisor);
  return {{normalised >> halved, (normalised << 63) & (0 - halved)},
          &FiveDivisors[q],
          FiveExponents[q] - valueShift + static_cast<int>(halved) - 64};
}

// The quotient and its remainder r < d give the value as (quotient + r / d) * 2^e.
// Comparing r with d - r gives the next bit and whether anything lies beyond it, which is
// all the rounding needs of the remainder.
constexpr Extended DecimalToBinaryFast(bool negative, std::uint64_t value, int fractionDigits, int bits) {
  assert(value != 0);
  if (fractionDigits == 0) {
    const int valueShift = std::countl_zero(value);
    return RoundFilled(negative, value << valueShift, false, false, -valueShift, bits);
  }
  const FastDivision prepared = PrepareFastDivision(value, fractionDigits);
  const std::uint64_t divisor = prepared.divisor->divisor;
  const NarrowQuotient division = DivideNarrow(prepared.dividend, *prepared.divisor);
  const std::uint64_t rest = divisor - division.remainder;
  const bool halfOrMore = division.remainder >= rest;
  // Anything beyond the next bit: the remainder is not exactly half, or not zero.
  const std::uint64_t exactly = rest & (0 - static_cast<std::uint64_t>(halfOrMore));
  const bool sticky = division.remainder != exactly;
  return RoundFilled(negative, division.quotient, halfOrMore, sticky, prepared.exponent, bits);
}

// The value read to extended precision and then held in single precision, as the x87
// stores it: two roundings, which differ from one only where the first lands on a tie of
// the second. The division's first estimate, q' = the high word of the reciprocal's product
// (see DivideNarrow), lies at most 2 below the exact quotient Q, and the value read to
// extended is Q or Q + 1: where the 40 bits below the kept 24 of q' are not from 2^39 - 3
// to 2^39, the next four integers from q' on are all below the tie or all above it, and
// both roundings keep q' >> 40 and add its bit 39. Anywhere else, which every tie is,
// the division and both roundings decide.
constexpr Extended DecimalToSingleFast(bool negative, std::uint64_t value, int fractionDigits) {
  if (fractionDigits != 0) {
    const FastDivision prepared = PrepareFastDivision(value, fractionDigits);
    const std::uint64_t estimate = EstimateQuotient(prepared.dividend, *prepared.divisor).high;
    constexpr std::uint64_t tie = std::uint64_t{1} << 39;
    if ((estimate & ((tie << 1) - 1)) - (tie - 3) > 3) {
      // q' >= Q - 2 >= 2^63 - 2, so the rounded value has its 24 bits, or 25 from a carry.
      const std::uint64_t rounded = (estimate >> 40) + ((estimate >> 39) & 1U);
      if ((rounded >> SingleBits) != 0) return {negative, rounded >> 1, prepared.exponent + 41};
      return {negative, rounded, prepared.exponent + 40};
    }
  }
  return RoundToBits(DecimalToBinaryFast(negative, value, fractionDigits, ExtendedBits), SingleBits);
}

}  // namespace kurswandler
