// A 128-bit unsigned integer for the tests' own arithmetic: the compiler's type where it
// has one, elsewhere (32-bit targets) four 32-bit limbs worked digit by digit in the
// schoolbook way, sharing no code with the core's wide integers. The portable build of
// the tests takes the limbs too, which checks them against the built-in type's results.
#pragma once

#include <array>
#include <compare>
#include <cstdint>

namespace kurswandler {

#if defined(__SIZEOF_INT128__) && !defined(KURSWANDLER_PORTABLE_ONLY)
__extension__ typedef unsigned __int128 ReferenceUint128;
#else
class ReferenceUint128 {
 public:
  constexpr ReferenceUint128(
      std::uint64_t value = 0)  // NOLINT(google-explicit-constructor): stands in for a built-in
      : limbs_{static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32), 0, 0} {}

  explicit constexpr operator std::uint64_t() const { return limbs_[0] | std::uint64_t{limbs_[1]} << 32; }

  friend constexpr bool operator==(const ReferenceUint128&, const ReferenceUint128&) = default;
  friend constexpr std::strong_ordering operator<=>(const ReferenceUint128& a, const ReferenceUint128& b) {
    for (std::size_t i = 4; i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] <=> b.limbs_[i];
    }
    return std::strong_ordering::equal;
  }

  friend constexpr ReferenceUint128 operator+(ReferenceUint128 a, const ReferenceUint128& b) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      carry += std::uint64_t{a.limbs_[i]} + b.limbs_[i];
      a.limbs_[i] = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
    return a;
  }

  friend constexpr ReferenceUint128 operator-(ReferenceUint128 a, ReferenceUint128 b) {
    for (std::uint32_t& limb : b.limbs_) limb = ~limb;
    return a + b + 1;  // two's complement
  }

  // Modulo 2^128, as the built-in type wraps.
  friend constexpr ReferenceUint128 operator*(const ReferenceUint128& a, const ReferenceUint128& b) {
    ReferenceUint128 product;
    for (std::size_t i = 0; i < 4; ++i) {
      std::uint64_t carry = 0;
      for (std::size_t j = 0; i + j < 4; ++j) {
        // At most (2^32 - 1)^2 + 2 (2^32 - 1) = 2^64 - 1: no overflow.
        carry += std::uint64_t{a.limbs_[i]} * b.limbs_[j] + product.limbs_[i + j];
        product.limbs_[i + j] = static_cast<std::uint32_t>(carry);
        carry >>= 32;
      }
    }
    return product;
  }

  friend constexpr ReferenceUint128 operator|(ReferenceUint128 a, const ReferenceUint128& b) {
    for (std::size_t i = 0; i < 4; ++i) a.limbs_[i] |= b.limbs_[i];
    return a;
  }

  friend constexpr ReferenceUint128 operator<<(const ReferenceUint128& a, int count) {
    ReferenceUint128 shifted;
    for (int i = 0; i + count < 128; ++i) {
      if (a.Bit(i)) shifted.SetBit(i + count);
    }
    return shifted;
  }

  friend constexpr ReferenceUint128 operator>>(const ReferenceUint128& a, int count) {
    ReferenceUint128 shifted;
    for (int i = count; i < 128; ++i) {
      if (a.Bit(i)) shifted.SetBit(i - count);
    }
    return shifted;
  }

  friend constexpr ReferenceUint128 operator/(const ReferenceUint128& a, const ReferenceUint128& b);
  friend constexpr ReferenceUint128 operator%(const ReferenceUint128& a, const ReferenceUint128& b);

 private:
  constexpr bool Bit(int i) const { return (limbs_[static_cast<std::size_t>(i / 32)] >> (i % 32) & 1) != 0; }
  constexpr void SetBit(int i) { limbs_[static_cast<std::size_t>(i / 32)] |= std::uint32_t{1} << (i % 32); }

  struct Division;
  static constexpr Division DivideBitByBit(const ReferenceUint128& dividend, const ReferenceUint128& divisor);

  std::array<std::uint32_t, 4> limbs_;
};

struct ReferenceUint128::Division {
  ReferenceUint128 quotient;
  ReferenceUint128 remainder;
};

constexpr ReferenceUint128::Division ReferenceUint128::DivideBitByBit(const ReferenceUint128& dividend,
                                                                      const ReferenceUint128& divisor) {
  Division result;
  for (int i = 127; i >= 0; --i) {
    // A doubled remainder beyond 2^128 exceeds any divisor; the wrapped difference is right.
    const bool carry = result.remainder.Bit(127);
    result.remainder = result.remainder + result.remainder + (dividend.Bit(i) ? 1 : 0);
    if (carry || result.remainder >= divisor) {
      result.remainder = result.remainder - divisor;
      result.quotient.SetBit(i);
    }
  }
  return result;
}

constexpr ReferenceUint128 operator/(const ReferenceUint128& a, const ReferenceUint128& b) {
  return ReferenceUint128::DivideBitByBit(a, b).quotient;
}
constexpr ReferenceUint128 operator%(const ReferenceUint128& a, const ReferenceUint128& b) {
  return ReferenceUint128::DivideBitByBit(a, b).remainder;
}
#endif

}  // namespace kurswandler
