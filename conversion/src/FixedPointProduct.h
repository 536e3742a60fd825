// The x87 steps between the amount read and its count: the amount held in single
// precision, the product rounded to extended and then to double, and the product times
// 10000 rounded once to the count of ten-thousandths.
#pragma once

#include <cstdint>
#include <optional>

#include <kurswandler/AmountConversion.h>

#include "ExtendedNumber.h"
#include "WideInteger.h"

namespace kurswandler {

// Values from 2^128 on have no single-precision form; the x87 would have stored infinity.
constexpr bool FitsSingle(const Extended& value) {
  return value.IsZero() || value.exponent + SingleBits <= 128;
}

// The x87 multiplies into its 64-bit register and the program then stores a double: two
// roundings, and the first one can leave a tie that the second breaks differently from a
// single rounding of the exact product.
constexpr Extended MultiplyToDouble(const Extended& amount, const Extended& factor) {
  const Extended extended =
      RoundToBits(amount.negative != factor.negative, MultiplyFull(amount.significand, factor.significand),
                  amount.exponent + factor.exponent, false, ExtendedBits);
  return RoundToBits(extended, DoubleBits);
}

// The product times 10000 is exact in extended (53 + 10 significant bits, 10000 being
// 625 * 2^4), so the count is the exact scaled value rounded once, ties to even. Nothing
// when the count falls outside the signed 64-bit range.
constexpr std::optional<Currency> ToCurrency(const Extended& product) {
  const Uint128 scaled = MultiplyFull(product.significand, 10000);
  Uint128 magnitude;
  if (product.exponent >= 0) {
    if (BitLength(scaled) + product.exponent > 64) return std::nullopt;
    magnitude = ShiftLeft(scaled, product.exponent);
  } else {
    magnitude = RoundShift(scaled, -product.exponent, false);
  }
  const std::uint64_t limit = (std::uint64_t{1} << 63) - (product.negative ? 0U : 1U);
  if (magnitude.high != 0 || magnitude.low > limit) return std::nullopt;
  // Unsigned to signed wraps in C++20, which gives -2^63 its place too.
  const std::uint64_t bits = product.negative ? 0 - magnitude.low : magnitude.low;
  return Currency{static_cast<std::int64_t>(bits)};
}

}  // namespace kurswandler
