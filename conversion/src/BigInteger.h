// A fixed-capacity unsigned big integer for the reader's slow path: long digit strings
// and decimal exponents beyond what 128 bits hold. Only the operations that path needs.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>

#include "WideInteger.h"

namespace kurswandler {

class BigInteger {
 public:
  // 640 bits: the largest operand is 5^180 shifted left by 66 bits (about 485 bits).
  static constexpr int Limbs = 20;

  constexpr BigInteger() = default;
  constexpr explicit BigInteger(std::uint32_t value) { limbs_[0] = value; }

  constexpr int BitLength() const {
    for (int i = Limbs - 1; i >= 0; --i) {
      if (limbs_[i] != 0) return i * 32 + 32 - std::countl_zero(limbs_[i]);
    }
    return 0;
  }

  constexpr bool IsZero() const { return BitLength() == 0; }

  constexpr void MultiplyAdd(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    assert(carry == 0);
  }

  constexpr void ShiftLeft(int count) {
    assert(count >= 0 && BitLength() + count <= Limbs * 32);
    const int whole = count / 32;
    const int part = count % 32;
    for (int i = Limbs - 1; i >= 0; --i) {
      std::uint32_t limb = 0;
      if (i - whole >= 0) limb = limbs_[i - whole] << part;
      if (part != 0 && i - whole - 1 >= 0) limb |= limbs_[i - whole - 1] >> (32 - part);
      limbs_[i] = limb;
    }
  }

  constexpr void ShiftRightOne() {
    for (int i = 0; i < Limbs; ++i) {
      const std::uint32_t next = i + 1 < Limbs ? limbs_[i + 1] : 0U;
      limbs_[i] = (limbs_[i] >> 1) | (next << 31);
    }
  }

  constexpr bool IsLessThan(const BigInteger& other) const {
    for (int i = Limbs - 1; i >= 0; --i) {
      if (limbs_[i] != other.limbs_[i]) return limbs_[i] < other.limbs_[i];
    }
    return false;
  }

  constexpr void Subtract(const BigInteger& other) {
    std::uint32_t borrow = 0;
    for (int i = 0; i < Limbs; ++i) {
      const std::uint64_t difference = static_cast<std::uint64_t>(limbs_[i]) - other.limbs_[i] - borrow;
      limbs_[i] = static_cast<std::uint32_t>(difference);
      borrow = static_cast<std::uint32_t>(difference >> 63);
    }
    assert(borrow == 0);
  }

  // Divides in place by a small divisor, one limb a step; returns whether it divided evenly.
  constexpr bool DivideSmall(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (int i = Limbs - 1; i >= 0; --i) {
      const std::uint64_t current = (remainder << 32) | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(current / divisor);
      remainder = current % divisor;
    }
    return remainder == 0;
  }

  // The lowest 128 bits; the caller knows that nothing above them is set.
  constexpr Uint128 Low128() const {
    assert(BitLength() <= 128);
    return {(static_cast<std::uint64_t>(limbs_[3]) << 32) | limbs_[2],
            (static_cast<std::uint64_t>(limbs_[1]) << 32) | limbs_[0]};
  }

 private:
  std::array<std::uint32_t, Limbs> limbs_{};
};

struct BigQuotient {
  Uint128 quotient;
  bool remainderIsZero;
};

// Long division for a quotient known to be below 2^quotientBits (at most 128).
constexpr BigQuotient DivideBig(BigInteger dividend, const BigInteger& divisor, int quotientBits) {
  assert(quotientBits >= 1 && quotientBits <= 128);
  BigInteger shifted = divisor;
  shifted.ShiftLeft(quotientBits - 1);
  Uint128 quotient;
  for (int bit = quotientBits - 1; bit >= 0; --bit) {
    quotient = ShiftLeft(quotient, 1);
    if (!dividend.IsLessThan(shifted)) {
      dividend.Subtract(shifted);
      quotient.low |= 1U;
    }
    shifted.ShiftRightOne();
  }
  assert(dividend.IsLessThan(divisor));
  return {quotient, dividend.IsZero()};
}

}  // namespace kurswandler
