// The reader's wide path: 20 to 38 significant digits, or the first 38 of a longer text,
// times a power of ten truncated to 128 bits, rounded wherever the error bound allows.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "BigInteger.h"
#include "ExtendedNumber.h"
#include "SignificantDigits.h"
#include "WideInteger.h"

namespace kurswandler {

// Amounts from 10^39 on exceed single precision (about 3.4 * 10^38) however they round;
// amounts below 10^-20 convert to a zero count at every rate. Neither needs exact digits.
inline constexpr std::int64_t LargestLeadingExponent = 38;
inline constexpr std::int64_t SmallestLeadingExponent = -20;

// 38 digits fit in 128 bits (10^38 < 2^127). With the first digit between 10^-20 and 10^38,
// the 38 kept digits stand for 10^p with p from -57 to 38.
inline constexpr std::int64_t WideDigits = 38;
inline constexpr int SmallestPowerOfTen = static_cast<int>(SmallestLeadingExponent - WideDigits + 1);
inline constexpr int LargestPowerOfTen = static_cast<int>(LargestLeadingExponent);

// 10^p = (significand + delta) * 2^exponent with the significand's top bit set and
// 0 <= delta < 1: the power truncated to 128 bits. Exact (delta = 0) from 10^0 on, where it
// is 5^p * 2^p and 5^38 has 89 bits; below, 2^(l + 127) / 5^-p rounded down, for 5^-p of l
// bits, lies between 2^127 and 2^128.
struct PowerOfTen {
  Uint128 significand;
  int exponent = 0;
  bool exact = false;
};

inline constexpr std::array<PowerOfTen, LargestPowerOfTen - SmallestPowerOfTen + 1> PowersOfTen = [] {
  std::array<PowerOfTen, LargestPowerOfTen - SmallestPowerOfTen + 1> powers{};
  for (int p = SmallestPowerOfTen; p <= LargestPowerOfTen; ++p) {
    PowerOfTen& power = powers[static_cast<std::size_t>(p - SmallestPowerOfTen)];
    BigInteger five(MakeUint128(1));
    five.MultiplyByPowerOfFive(p >= 0 ? p : -p);
    if (p >= 0) {
      const int shift = 128 - BitLength(five.Low128());
      power = {ShiftLeft(five.Low128(), shift), p - shift, true};
    } else {
      const int length = five.BitLength();
      BigInteger quotient(MakeUint128(1));
      quotient.ShiftLeft(length + 127);
      // floor(floor(x / a) / b) = floor(x / ab): by 5^13 (below 2^32) while it goes.
      int fives = -p;
      for (; fives >= 13; fives -= 13) quotient.DivideSmall(1220703125U);
      for (; fives > 0; --fives) quotient.DivideSmall(5);
      power = {quotient.Low128(), p - length - 127, false};
    }
  }
  return powers;
}();

// What the wide path leaves to the exact comparison: the halfway point next to which the
// exact value lies, (2 below + 1) * 2^exponent, between the neighbours below * 2^(exponent
// + 1) and one unit above, and the first digits as it read them.
struct Halfway {
  std::uint64_t below = 0;
  int exponent = 0;
  Uint128 leading;  // the first `kept` significant digits as one integer
  std::int64_t kept = 0;
};

// 20 to 38 significant digits, or the first 38 of a longer text, as w: the digits shifted
// left by z to fill 128 bits. With t the truncated power, delta its error, and t' < 1 what
// the dropped digits are worth in units of the last kept one, the exact scaled value is
//   (w + t' 2^z)(t + delta) = w t + e,  0 <= e < w + 2^z (t + 1) <= 2^128 + 2^(z + 128).
// Let h be the high half of the 256-bit product w t. One unit of h is 2^128, so the exact
// value lies in [h, h + window) units with window = 2, or 2 + 2^z when digits were dropped
// (then 38 digits are kept, at least 10^37 > 2^122, so z <= 5). Rounding h to `bits` bits
// drops at least 63 of its bits, and the rounded value changes only at the points halfway
// between two neighbouring results. If none lies in the window, every value in it rounds
// as h does (past the end of h's unit it still rounds to the same neighbour): that is the
// rounding of h with no sticky bit. If one does, it is the only one (the next lies 2^63
// units away), and the exact value lies between h's truncation to `bits` bits and one unit
// above it, on one side of that point or on it: the exact comparison decides. That is
// every exact halfway point, and by chance about one amount in 2^58.
// The rounded value, or zero where the window holds a halfway point (no amount read here
// rounds to zero); `halfway` then holds what the exact comparison needs. A value of 16
// bytes comes back in registers, where an optional would go through memory.
constexpr Extended DecimalToBinaryWide(bool negative, const SignificantDigits& digits, int bits,
                                       Halfway& halfway) {
  const std::int64_t kept = digits.Count() < WideDigits ? digits.Count() : WideDigits;
  const Uint128 leading = digits.Leading(static_cast<std::size_t>(kept));
  const bool dropped = digits.HasNonZeroAfter(kept);
  const auto p = static_cast<int>(digits.exponent + digits.Count() - kept);
  assert(p >= SmallestPowerOfTen && p <= LargestPowerOfTen);
  const PowerOfTen& power = PowersOfTen[static_cast<std::size_t>(p - SmallestPowerOfTen)];
  const int shift = 128 - BitLength(leading);
  const Uint256 product = MultiplyWide(ShiftLeft(leading, shift), power.significand);
  const int exponent = power.exponent - shift + 128;
  // From 10^0 on, with every digit kept, the product is exact: the low half is the sticky bit.
  if (power.exact && !dropped)
    return RoundToBits(negative, product.high, exponent, !(product.low == Uint128{}), bits);

  assert(!dropped || shift <= 5);
  const std::uint64_t window = dropped ? 2 + (std::uint64_t{1} << shift) : 2;
  const int dropBits = BitLength(product.high) - bits;
  const Uint128 below = ShiftRight(product.high, dropBits);
  const Uint128 droppedPart = Subtract(product.high, ShiftLeft(below, dropBits));
  const Uint128 half = ShiftLeft(MakeUint128(1), dropBits - 1);
  if (!(half < droppedPart) && Subtract(half, droppedPart) < MakeUint128(window)) {
    halfway = {below.low, exponent + dropBits - 1, leading, kept};
    return {negative, 0, 0};
  }
  return RoundToBits(negative, product.high, exponent, false, bits);
}

}  // namespace kurswandler
