// A 128-bit unsigned integer, just wide enough for every exact product and quotient the
// conversion needs, and the 256-bit product of two of them.
//
// Six functions use compiler extensions, each beside a plain path: ShiftLeft, ShiftRight,
// Add and Subtract (the native 128-bit type, through detail::ToNative and FromNative),
// MultiplyFull (the native type, or _umul128) and DivideNarrow (divq, the native type, or
// _udiv128).
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

#if defined(_MSC_VER) && defined(_M_X64) && !defined(__clang__)
#include <intrin.h>
#endif

namespace kurswandler {

struct Uint128 {
  std::uint64_t high = 0;
  std::uint64_t low = 0;

  friend constexpr bool operator==(Uint128, Uint128) = default;
  friend constexpr bool operator<(Uint128 a, Uint128 b) {
    return a.high != b.high ? a.high < b.high : a.low < b.low;
  }
};

constexpr Uint128 MakeUint128(std::uint64_t value) { return {0, value}; }

// Compilers with a native 128-bit type get it for the shifts and sums below (branch-free
// and inlined); KURSWANDLER_PORTABLE_ONLY forces the plain paths, so that they are tested.
#if defined(__SIZEOF_INT128__) && !defined(KURSWANDLER_PORTABLE_ONLY)
#define KURSWANDLER_NATIVE_INT128 1
namespace detail {
// __extension__: the type is the compiler's, and -Wpedantic would say so at every use.
__extension__ typedef unsigned __int128 Native128;
// The static analyser models the 128-bit type as 64 bits wide and flags the shift.
constexpr Native128 ToNative(Uint128 value) {
  return (static_cast<Native128>(value.high) << 64) | value.low;  // NOLINT(clang-analyzer-core.*)
}
constexpr Uint128 FromNative(Native128 value) {
  return {static_cast<std::uint64_t>(value >> 64), static_cast<std::uint64_t>(value)};
}
}  // namespace detail
#endif

constexpr int BitLength(Uint128 value) {
  return value.high != 0 ? 128 - std::countl_zero(value.high) : 64 - std::countl_zero(value.low);
}

// Shifts beyond the width give zero, so callers need no special case for them.
constexpr Uint128 ShiftLeft(Uint128 value, int count) {
  if (count <= 0) return value;
  if (count >= 128) return {};
#if defined(KURSWANDLER_NATIVE_INT128)
  return detail::FromNative(detail::ToNative(value) << count);
#else
  if (count >= 64) return {value.low << (count - 64), 0};
  return {(value.high << count) | (value.low >> (64 - count)), value.low << count};
#endif
}

constexpr Uint128 ShiftRight(Uint128 value, int count) {
  if (count <= 0) return value;
  if (count >= 128) return {};
#if defined(KURSWANDLER_NATIVE_INT128)
  return detail::FromNative(detail::ToNative(value) >> count);
#else
  if (count >= 64) return {0, value.high >> (count - 64)};
  return {value.high >> count, (value.low >> count) | (value.high << (64 - count))};
#endif
}

constexpr Uint128 Add(Uint128 a, Uint128 b) {
#if defined(KURSWANDLER_NATIVE_INT128)
  return detail::FromNative(detail::ToNative(a) + detail::ToNative(b));
#else
  const std::uint64_t low = a.low + b.low;
  return {a.high + b.high + (low < a.low ? 1U : 0U), low};
#endif
}

constexpr Uint128 Subtract(Uint128 a, Uint128 b) {
#if defined(KURSWANDLER_NATIVE_INT128)
  return detail::FromNative(detail::ToNative(a) - detail::ToNative(b));
#else
  return {a.high - b.high - (a.low < b.low ? 1U : 0U), a.low - b.low};
#endif
}

struct NarrowQuotient {
  std::uint64_t quotient;
  std::uint64_t remainder;
};

namespace detail {

// The portable paths: also the ones used during constant evaluation.
constexpr Uint128 MultiplyFullGeneric(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t aLow = a & 0xFFFFFFFFU;
  const std::uint64_t aHigh = a >> 32;
  const std::uint64_t bLow = b & 0xFFFFFFFFU;
  const std::uint64_t bHigh = b >> 32;
  const std::uint64_t lowLow = aLow * bLow;
  const std::uint64_t lowHigh = aLow * bHigh;
  const std::uint64_t highLow = aHigh * bLow;
  const std::uint64_t highHigh = aHigh * bHigh;
  const std::uint64_t middle = (lowLow >> 32) + (lowHigh & 0xFFFFFFFFU) + (highLow & 0xFFFFFFFFU);
  return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32),
          (middle << 32) | (lowLow & 0xFFFFFFFFU)};
}

// Restoring division, one quotient bit a step: slow, but short enough to check by eye.
constexpr NarrowQuotient DivideNarrowGeneric(Uint128 dividend, std::uint64_t divisor) {
  std::uint64_t remainder = dividend.high;
  std::uint64_t quotient = 0;
  for (int bit = 63; bit >= 0; --bit) {
    const bool carry = (remainder >> 63) != 0;
    remainder = (remainder << 1) | ((dividend.low >> bit) & 1U);
    quotient <<= 1;
    if (carry || remainder >= divisor) {
      remainder -= divisor;
      quotient |= 1U;
    }
  }
  return {quotient, remainder};
}

}  // namespace detail

constexpr Uint128 MultiplyFull(std::uint64_t a, std::uint64_t b) {
  if (std::is_constant_evaluated()) return detail::MultiplyFullGeneric(a, b);
#if defined(KURSWANDLER_NATIVE_INT128)
  const detail::Native128 product = static_cast<detail::Native128>(a) * b;
  return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#elif defined(_MSC_VER) && defined(_M_X64) && !defined(__clang__) && !defined(KURSWANDLER_PORTABLE_ONLY)
  std::uint64_t high = 0;
  const std::uint64_t low = _umul128(a, b, &high);
  return {high, low};
#else
  return detail::MultiplyFullGeneric(a, b);
#endif
}

// Requires dividend.high < divisor, so that the quotient fits in 64 bits.
constexpr NarrowQuotient DivideNarrow(Uint128 dividend, std::uint64_t divisor) {
  if (std::is_constant_evaluated()) return detail::DivideNarrowGeneric(dividend, divisor);
#if defined(KURSWANDLER_NATIVE_INT128) && defined(__x86_64__)
  // One divq: the library call behind a 128-bit '/' cannot know that the quotient fits.
  std::uint64_t quotient = 0;
  std::uint64_t remainder = 0;
  __asm__("divq %[divisor]"
          : "=a"(quotient), "=d"(remainder)
          : [divisor] "r"(divisor), "a"(dividend.low), "d"(dividend.high)
          : "cc");
  return {quotient, remainder};
#elif defined(KURSWANDLER_NATIVE_INT128)
  const detail::Native128 wide = (static_cast<detail::Native128>(dividend.high) << 64) | dividend.low;
  const auto quotient = static_cast<std::uint64_t>(wide / divisor);
  return {quotient, dividend.low - quotient * divisor};
#elif defined(_MSC_VER) && defined(_M_X64) && !defined(__clang__) && !defined(KURSWANDLER_PORTABLE_ONLY)
  std::uint64_t remainder = 0;
  const std::uint64_t quotient = _udiv128(dividend.high, dividend.low, divisor, &remainder);
  return {quotient, remainder};
#else
  return detail::DivideNarrowGeneric(dividend, divisor);
#endif
}

// Division by a divisor known in advance, through its precomputed reciprocal: two
// multiplications and a correction instead of a division instruction, which takes tens of
// cycles (Moeller and Granlund, "Improved division by invariant integers", 2011, alg. 4).
// The divisor must be normalised (top bit set).
struct Reciprocal {
  std::uint64_t divisor = 0;
  std::uint64_t inverse = 0;  // floor((2^128 - 1) / divisor) - 2^64
};

constexpr Reciprocal MakeReciprocal(std::uint64_t divisor) {
  // (2^128 - 1) - 2^64 * divisor has the high word ~divisor < divisor: the quotient fits.
  return {divisor, detail::DivideNarrowGeneric({~divisor, ~std::uint64_t{0}}, divisor).quotient};
}

// The quotient's first estimate: its high word plus one is the quotient, or one above or
// below it, so the high word itself lies from 2 below the quotient to the quotient.
constexpr Uint128 EstimateQuotient(Uint128 dividend, const Reciprocal& reciprocal) {
  return Add(MultiplyFull(reciprocal.inverse, dividend.high), dividend);
}

// Requires dividend.high < divisor, so that the quotient fits in 64 bits. Exact: the
// estimate is at most one too large or too small, and the two corrections settle it.
constexpr NarrowQuotient DivideNarrow(Uint128 dividend, const Reciprocal& reciprocal) {
  const std::uint64_t d = reciprocal.divisor;
  const Uint128 estimate = EstimateQuotient(dividend, reciprocal);
  std::uint64_t quotient = estimate.high + 1;
  std::uint64_t remainder = dividend.low - quotient * d;
  // The first correction is as likely as not: a mask, not a branch.
  const std::uint64_t tooLarge = 0 - static_cast<std::uint64_t>(remainder > estimate.low);
  quotient += tooLarge;
  remainder += tooLarge & d;
  if (remainder >= d) {  // rare
    ++quotient;
    remainder -= d;
  }
  return {quotient, remainder};
}

struct Uint256 {
  Uint128 high;
  Uint128 low;
};

constexpr Uint256 MultiplyWide(Uint128 a, Uint128 b) {
  const Uint128 lowLow = MultiplyFull(a.low, b.low);
  const Uint128 lowHigh = MultiplyFull(a.low, b.high);
  const Uint128 highLow = MultiplyFull(a.high, b.low);
  const Uint128 highHigh = MultiplyFull(a.high, b.high);
  // Three words below 2^64 each: the sum stays below 2^66.
  const Uint128 middle =
      Add(Add(MakeUint128(lowLow.high), MakeUint128(lowHigh.low)), MakeUint128(highLow.low));
  const Uint128 high =
      Add(Add(highHigh, MakeUint128(lowHigh.high)), Add(MakeUint128(highLow.high), MakeUint128(middle.high)));
  return {high, {middle.low, lowLow.low}};
}

struct WideQuotient {
  Uint128 quotient;
  std::uint64_t remainder;
};

// Schoolbook division in two 64-bit digits, for quotients wider than 64 bits.
constexpr WideQuotient DivideWide(Uint128 dividend, std::uint64_t divisor) {
  const std::uint64_t high = dividend.high / divisor;
  const NarrowQuotient low = DivideNarrow({dividend.high % divisor, dividend.low}, divisor);
  return {{high, low.quotient}, low.remainder};
}

}  // namespace kurswandler
