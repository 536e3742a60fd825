// The reader's exact path: the amounts the wide path leaves undecided, compared with the
// halfway point beside them exactly, on big integers, for any number of digits.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "BigInteger.h"
#include "ExtendedNumber.h"
#include "Powers.h"
#include "SignificantDigits.h"
#include "WideInteger.h"
#include "WidePath.h"

namespace kurswandler {

// Significant digits the exact comparison keeps; any further non-zero digit is remembered
// only as "a little more". That loses nothing. The value x and the halfway point H lie in
// one unit [m, m + 1) * 2^(g + 1) with m >= 2^(bits - 1), so H > x / 2, and x is at least
// 10^-20 > 2^-67: H = (2m + 1) * 2^g with 2m + 1 < 2^65 has g >= -131, and its decimal
// digits are those of (2m + 1) * 5^-g < 10^112, at most 112 of them. Its first lies at
// most one place below x's first, its last at least 15 places above the last kept digit
// of x, so H is a whole multiple of that digit's unit u. Kept digits K * u below H leave
// K * u + u <= H, and x, below K * u + u, stays below H; above H it stays above; only
// on H do the dropped digits count, and then x lies above it.
inline constexpr int MaxDigits = 128;

// The text's digits N * 10^q against the halfway point (2 below + 1) * 2^g, exactly, on
// integers. With 10^q = 5^q * 2^q, both sides are A * 2^q and B * 2^g for A = N * 5^q,
// B = 2 below + 1 when q >= 0, and, both multiplied by 5^-q, A = N, B = (2 below + 1) *
// 5^-q when q < 0. The side with the larger power of two is shifted by the difference, and
// the two integers are compared: they lie within a factor of two of each other, so each
// takes about as many limbs as the digits. Below the halfway point the value rounds down,
// above it up, and on it to the even one.
constexpr Extended DecimalToBinaryExact(bool negative, const SignificantDigits& digits, const Halfway& wide,
                                        int bits) {
  const std::int64_t taken = digits.Count() < MaxDigits ? digits.Count() : MaxDigits;
  BigInteger value(wide.leading);
  for (std::int64_t k = wide.kept; k < taken; k += FastDigits) {  // 19 digits a step: 10^19 < 2^64
    const auto count = static_cast<std::size_t>(std::min(FastDigits, taken - k));
    value.MultiplyAdd(PowersOfTen64[count], digits.Value(static_cast<std::size_t>(k), count));
  }
  const bool truncated = digits.HasNonZeroAfter(taken);
  const auto q = static_cast<int>(digits.exponent + digits.Count() - taken);  // the value is N * 10^q
  const Uint128 odd{wide.below >> 63, (wide.below << 1) | 1U};
  BigInteger halfway(odd);
  if (q >= 0) {
    value.MultiplyByPowerOfFive(q);
  } else {
    halfway.MultiplyByPowerOfFive(-q);
  }
  const int g = wide.exponent;
  if (q > g) {
    value.ShiftLeft(q - g);
  } else {
    halfway.ShiftLeft(g - q);
  }
  const int order = Compare(value, halfway);
  // 2 below (+ 1 from the halfway point on) and the sticky bit above it: the rounding
  // helper then rounds down, to even on a tie, or up.
  const Uint128 doubled{odd.high, odd.low & (order >= 0 ? ~std::uint64_t{0} : ~std::uint64_t{1})};
  return RoundToBits(negative, doubled, g, order > 0 || (order == 0 && truncated), bits);
}

}  // namespace kurswandler
