// A binary floating-point value held exactly in integers, and the one rounding rule of
// every step of the conversion: round to nearest, ties to even. (Where two roundings in a
// row are decided by one, FastPath.h and FixedPointProduct.h round without these.)
#pragma once

#include <bit>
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
  const std::uint64_t up =
      static_cast<std::uint64_t>(above) |
      (static_cast<std::uint64_t>(tie) & (static_cast<std::uint64_t>(sticky) | kept.low));
  return Add(kept, MakeUint128(up & 1U));
}

// The same for a value in one word and 1 to 63 dropped bits, without sticky bit. The
// dropped bits, moved to the top of a word, are above one half where their top bit is set
// and another one after it.
constexpr std::uint64_t RoundShift(std::uint64_t value, int dropBits) {
  assert(dropBits >= 1 && dropBits <= 63);
  const std::uint64_t kept = value >> dropBits;
  const std::uint64_t dropped = value << (64 - dropBits);
  // Bitwise, as above.
  const std::uint64_t up = (dropped >> 63) & (static_cast<std::uint64_t>((dropped << 1) != 0) | kept);
  return kept + (up & 1U);
}

// The rule itself, once the value is cut below its `bits` kept bits (the top one set):
// up when what was dropped is above one half, or exactly one half and the kept bits are
// odd. Bitwise, not short-circuit: whether a value rounds up is as good as random, and a
// mispredicted branch would cost more than the whole rounding.
constexpr Extended RoundKept(bool negative, std::uint64_t kept, bool half, bool beyondHalf, int exponent,
                             int bits) {
  assert(std::bit_width(kept) == static_cast<unsigned>(bits));
  const std::uint64_t up = static_cast<std::uint64_t>(half) & (static_cast<std::uint64_t>(beyondHalf) | kept);
  const std::uint64_t rounded = kept + (up & 1U);
  // Rounding all ones up carries into a new leading bit: 2^bits, held as 2^(bits - 1) * 2.
  // The carry clears the old leading bit (and at 64 bits leaves nothing at all).
  if (((rounded >> (bits - 1)) & 1U) == 0) return {negative, std::uint64_t{1} << (bits - 1), exponent + 1};
  return {negative, rounded, exponent};
}

// Rounds the exact value (value + sticky) * 2^exponent to `bits` significant bits. The
// value is moved up to fill 128 bits: the kept bits are then the top of the high word,
// the first bit below them says whether what is dropped reaches one half, and the bits
// after it and the sticky bit whether it exceeds one half.
constexpr Extended RoundToBits(bool negative, Uint128 value, int exponent, bool sticky, int bits) {
  assert(bits >= 1 && bits <= 64);
  const int length = BitLength(value);
  if (length == 0) return {negative, 0, 0};
  assert(length > bits || !sticky);
  const int shift = 128 - length;
  const Uint128 top = ShiftLeft(value, shift);
  const Uint128 dropped = ShiftLeft(top, bits);
  return RoundKept(negative, top.high >> (64 - bits), (dropped.high >> 63) != 0,
                   sticky || ((dropped.high << 1) | dropped.low) != 0, exponent + 128 - shift - bits, bits);
}

// Rounds (value + f) * 2^exponent to `bits` significant bits, where `value` fills 64 bits
// (its top bit set) and of the fraction 0 <= f < 1 only `halfOrMore` (f >= 1/2) and
// `sticky` (f is neither 0 nor 1/2) are known: the fast path's quotient and remainder.
constexpr Extended RoundFilled(bool negative, std::uint64_t value, bool halfOrMore, bool sticky, int exponent,
                               int bits) {
  assert(bits >= 1 && bits <= 64 && (value >> 63) != 0);
  if (bits == 64) return RoundKept(negative, value, halfOrMore, sticky, exponent, bits);
  const std::uint64_t dropped = value << bits;
  return RoundKept(negative, value >> (64 - bits), (dropped >> 63) != 0,
                   ((dropped << 1) | halfOrMore | sticky) != 0, exponent + 64 - bits, bits);
}

// The same for a value rounded to 64 bits, as the amount read is: its significand fills
// them, or it is zero.
constexpr Extended RoundToBits(const Extended& value, int bits) {
  assert(value.IsZero() || (value.significand >> 63) != 0);
  if (value.IsZero()) return value;
  return RoundFilled(value.negative, value.significand, false, false, value.exponent, bits);
}

}  // namespace kurswandler
