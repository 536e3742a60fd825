// A binary floating-point value held exactly in integers, and the one rounding rule that
// every step of the conversion goes through: round to nearest, ties to even.
#pragma once

#include <cassert>
#include <cstdint>

#include "WideInteger.h"

namespace kurswandler {

// Significand widths of the three formats the arithmetic moves through.
inline constexpr int SingleBits = 24;
inline constexpr int DoubleBits = 53;
inline constexpr int ExtendedBits = 64;

// The value is (-1)^negative * significand * 2^exponent. A rounded value keeps its
// significand normalised to exactly the width it was rounded to, so range checks are
// comparisons of the exponent; zero has significand 0.
struct Extended {
  constexpr Extended() = default;
  constexpr Extended(bool isNegative, std::uint64_t bits, int powerOfTwo)
      : significand(bits), exponent(powerOfTwo), negative(isNegative) {}

  // In this order the value takes 16 bytes and travels in two registers, not through memory.
  std::uint64_t significand = 0;
  int exponent = 0;
  bool negative = false;

  friend constexpr bool operator==(const Extended&, const Extended&) = default;
  constexpr bool IsZero() const { return significand == 0; }
};

// Rounds (value + sticky) / 2^dropBits to an integer, ties to even. `sticky` says that the
// true value lies strictly above `value`, by less than one unit of its last bit: that is
// all a caller knows of a non-zero remainder, and it settles every case except a tie,
// which it breaks upwards. With sticky set, at least one bit must be dropped, or the
// fraction it stands for could not be compared with one half.
constexpr Uint128 RoundShift(Uint128 value, int dropBits, bool sticky) {
  assert(dropBits >= 0 && (dropBits > 0 || !sticky));
  if (dropBits == 0) return value;
  if (dropBits > 128) return {};  // the value is below 2^128, far under one half
  Uint128 kept;
  bool above = false;
  bool tie = false;
  if (dropBits < 64) {  // every rounding of an ordinary amount: one word suffices
    kept = {value.high >> dropBits, (value.low >> dropBits) | (value.high << (64 - dropBits))};
    const std::uint64_t dropped = value.low & ((std::uint64_t{1} << dropBits) - 1);
    const std::uint64_t half = std::uint64_t{1} << (dropBits - 1);
    above = dropped > half;
    tie = dropped == half;
  } else {
    kept = ShiftRight(value, dropBits);
    const Uint128 dropped = Subtract(value, ShiftLeft(kept, dropBits));
    const Uint128 half = ShiftLeft(MakeUint128(1), dropBits - 1);
    above = half < dropped;
    tie = dropped == half;
  }
  // Bitwise, not short-circuit: whether a value rounds up is as good as random, and a
  // mispredicted branch would cost more than the whole rounding.
  const bool up = above | (tie & (sticky | ((kept.low & 1U) != 0)));
  return Add(kept, MakeUint128(up ? 1U : 0U));
}

// Rounds the exact value (value + sticky) * 2^exponent to `bits` significant bits.
constexpr Extended RoundToBits(bool negative, Uint128 value, int exponent, bool sticky, int bits) {
  assert(bits >= 1 && bits <= 64);
  const int length = BitLength(value);
  if (length == 0) return {negative, 0, 0};
  if (length <= bits) {
    assert(!sticky);
    const int shift = bits - length;
    return {negative, ShiftLeft(value, shift).low, exponent - shift};
  }
  int dropBits = length - bits;
  Uint128 rounded = RoundShift(value, dropBits, sticky);
  if (BitLength(rounded) > bits) {  // rounding up carried into a new leading bit
    rounded = ShiftRight(rounded, 1);
    ++dropBits;
  }
  return {negative, rounded.low, exponent + dropBits};
}

constexpr Extended RoundToBits(const Extended& value, int bits) {
  return RoundToBits(value.negative, MakeUint128(value.significand), value.exponent, false, bits);
}

}  // namespace kurswandler
