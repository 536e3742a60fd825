// The reader's fast path: up to 19 significant digits and up to 27 fraction digits, the
// value rounded correctly through one division by a power of five.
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
// exactly 64 bits (n / d lies between 1/2 and 2) and a remainder r < d, so the value is
// (quotient + r / d) * 2^e. Comparing r with d - r gives the next bit and whether anything
// lies beyond it, which is all the rounding needs of the remainder.
constexpr Extended DecimalToBinaryFast(bool negative, std::uint64_t value, int fractionDigits, int bits) {
  assert(value != 0);
  const int valueShift = std::countl_zero(value);
  const std::uint64_t normalised = value << valueShift;
  if (fractionDigits == 0) return RoundFilled(negative, normalised, false, false, -valueShift, bits);
  const Reciprocal& reciprocal = FiveDivisors[static_cast<std::size_t>(fractionDigits)];
  const std::uint64_t divisor = reciprocal.divisor;
  // Without a branch: whether the digits lie above the divisor is as good as random.
  const auto halved = static_cast<std::uint64_t>(normalised >= divisor);
  const Uint128 dividend{normalised >> halved, (normalised << 63) & (0 - halved)};
  const NarrowQuotient division = DivideNarrow(dividend, reciprocal);
  const std::uint64_t rest = divisor - division.remainder;
  const bool halfOrMore = division.remainder >= rest;
  // Anything beyond the next bit: the remainder is not exactly half, or not zero.
  const std::uint64_t exactly = rest & (0 - static_cast<std::uint64_t>(halfOrMore));
  const bool sticky = division.remainder != exactly;
  return RoundFilled(
      negative, division.quotient, halfOrMore, sticky,
      FiveExponents[static_cast<std::size_t>(fractionDigits)] - valueShift + static_cast<int>(halved) - 64,
      bits);
}

}  // namespace kurswandler
