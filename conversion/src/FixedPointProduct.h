// The x87 steps between the amount read and its count: the amount held in single
// precision, the product rounded to extended and then to double, and the product times
// 10000 rounded once to the count of ten-thousandths.
#pragma once

#include <bit>
#include <cassert>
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

// The product rounded to extended and then to double, as the x87 does it: its 128 bits,
// the top one set, and the power of two that a unit of the high word stands for. The
// second rounding differs from one rounding of the product only where the first moves
// the 11 bits below the kept 53 onto a tie or off it, which it can only where they are
// 0x3FF or 0x400. Anywhere else one rounding decides, and the bits below them do not
// matter.
constexpr Extended RoundToDoubleTwice(bool negative, std::uint64_t high, std::uint64_t low, int exponent) {
  assert((high >> 63) != 0);
  constexpr int dropBits = ExtendedBits - DoubleBits;
  constexpr std::uint64_t tie = std::uint64_t{1} << (dropBits - 1);
  const std::uint64_t dropped = high & ((tie << 1) - 1);
  if (dropped - (tie - 1) > 1) {
    const std::uint64_t rounded = (high >> dropBits) + static_cast<std::uint64_t>(dropped > tie);
    if ((rounded >> DoubleBits) != 0) return {negative, rounded >> 1, exponent + dropBits + 1};
    return {negative, rounded, exponent + dropBits};
  }
  const Extended extended =
      RoundFilled(negative, high, (low >> 63) != 0, (low << 1) != 0, exponent, ExtendedBits);
  return RoundFilled(negative, extended.significand, false, false, extended.exponent, DoubleBits);
}

// The x87 multiplies into its 64-bit register and the program then stores a double: two
// roundings, and the first one can leave a tie that the second breaks differently from a
// single rounding of the exact product. The amount is held in single precision, its
// significand normalised to 24 bits, and the factor is normalised to its width: moved up
// to fill 64 bits each, their product fills 127 or 128 bits, and its top 64 bits after
// one shift by 0 or 1 are the kept ones.
constexpr Extended MultiplyToDouble(const Extended& amount, const Extended& factor) {
  assert(amount.IsZero() || std::bit_width(amount.significand) == SingleBits);
  const bool negative = amount.negative != factor.negative;
  if (amount.IsZero()) return {negative, 0, 0};
  const int factorShift = std::countl_zero(factor.significand);
  const Uint128 product =
      MultiplyFull(amount.significand << (64 - SingleBits), factor.significand << factorShift);
  // Without a branch: whether the product has 127 bits or 128 is as good as random.
  const std::uint64_t below = 1 - (product.high >> 63);
  const std::uint64_t high = (product.high << below) | ((product.low >> 63) & below);
  const std::uint64_t low = product.low << below;
  const int exponent =
      amount.exponent - (64 - SingleBits) + factor.exponent - factorShift + 64 - static_cast<int>(below);
  return RoundToDoubleTwice(negative, high, low, exponent);
}

// The product times 10000, rounded once to the count of ten-thousandths, ties to even.
// 10000 is 625 * 2^4, and a double's 53 bits times 625 stay below 2^63: the scaled value
// is exact in one word. Nothing when the count falls outside the signed 64-bit range.
constexpr std::optional<Currency> ToCurrency(const Extended& product) {
  const std::uint64_t scaled = product.significand * 625;
  const int exponent = product.exponent + 4;
  std::uint64_t magnitude;
  if (exponent >= 0) {
    if (static_cast<int>(std::bit_width(scaled)) + exponent > 64) return std::nullopt;
    magnitude = scaled << exponent;
  } else if (exponent > -64) {
    magnitude = RoundShift(scaled, -exponent);
  } else {
    magnitude = 0;  // a value below 2^63 shifted by 64 or more is under one half
  }
  const std::uint64_t limit = (std::uint64_t{1} << 63) - (product.negative ? 0U : 1U);
  if (magnitude > limit) return std::nullopt;
  // Unsigned to signed wraps in C++20, which gives -2^63 its place too.
  const std::uint64_t bits = product.negative ? 0 - magnitude : magnitude;
  return Currency{static_cast<std::int64_t>(bits)};
}

}  // namespace kurswandler
