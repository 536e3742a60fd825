// A small unsigned big integer in 64-bit limbs for the reader's exact comparison and its
// tables: digit strings and powers of five beyond what 128 bits hold. Every operation
// runs over the limbs in use only, so its work grows with the number, not the capacity.
#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <cstdint>

#include "Powers.h"
#include "WideInteger.h"

namespace kurswandler {

class BigInteger {
 public:
  // 512 bits: the largest operand is 128 digits (below 2^426), or a value just as large.
  static constexpr int Capacity = 8;

  constexpr BigInteger() = default;
  constexpr explicit BigInteger(Uint128 value)
      : limbs_{value.low, value.high}, size_(value.high != 0 ? 2 : (value.low != 0 ? 1 : 0)) {}

  constexpr int BitLength() const {
    return size_ == 0 ? 0 : size_ * 64 - std::countl_zero(limbs_[static_cast<std::size_t>(size_ - 1)]);
  }

  // this * factor + addend, for a factor that is not zero.
  constexpr void MultiplyAdd(std::uint64_t factor, std::uint64_t addend) {
    assert(factor != 0);
    std::uint64_t carry = addend;
    for (std::size_t i = 0; i < static_cast<std::size_t>(size_); ++i) {
      // At most (2^64 - 1)^2 + 2^64 - 1 < 2^128.
      const Uint128 product = Add(MultiplyFull(limbs_[i], factor), MakeUint128(carry));
      limbs_[i] = product.low;
      carry = product.high;
    }
    if (carry != 0) {
      assert(size_ < Capacity);
      limbs_[static_cast<std::size_t>(size_++)] = carry;
    }
  }

  // this * 5^exponent: 27 fives a step, the most that one limb holds.
  constexpr void MultiplyByPowerOfFive(int exponent) {
    assert(exponent >= 0);
    constexpr int most = static_cast<int>(PowersOfFive64.size()) - 1;
    for (; exponent >= most; exponent -= most) MultiplyAdd(PowersOfFive64[most], 0);
    MultiplyAdd(PowersOfFive64[static_cast<std::size_t>(exponent)], 0);
  }

  constexpr void ShiftLeft(int count) {
    assert(count >= 0 && BitLength() + count <= Capacity * 64);
    if (size_ == 0) return;
    const int whole = count / 64;
    const int part = count % 64;
    const std::uint64_t top = limbs_[static_cast<std::size_t>(size_ - 1)];
    const int size = size_ + whole + (part != 0 && (top >> (64 - part)) != 0 ? 1 : 0);
    for (int i = size - 1; i >= whole; --i) {
      const int from = i - whole;
      std::uint64_t limb = from < size_ ? limbs_[static_cast<std::size_t>(from)] << part : 0;
      if (part != 0 && from >= 1) limb |= limbs_[static_cast<std::size_t>(from - 1)] >> (64 - part);
      limbs_[static_cast<std::size_t>(i)] = limb;
    }
    for (int i = 0; i < whole; ++i) limbs_[static_cast<std::size_t>(i)] = 0;
    size_ = size;
  }

  // Divides in place by a divisor below 2^32, half a limb a step: the remainder before each
  // half is below the divisor, so the partial dividend fits in 64 bits. For the tables,
  // which are computed while compiling.
  constexpr void DivideSmall(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (int i = size_ - 1; i >= 0; --i) {
      const auto at = static_cast<std::size_t>(i);
      const std::uint64_t high = (remainder << 32) | (limbs_[at] >> 32);
      remainder = high % divisor;
      const std::uint64_t low = (remainder << 32) | (limbs_[at] & 0xFFFFFFFFU);
      remainder = low % divisor;
      limbs_[at] = ((high / divisor) << 32) | (low / divisor);
    }
    while (size_ > 0 && limbs_[static_cast<std::size_t>(size_ - 1)] == 0) --size_;
  }

  // The lowest 128 bits; the caller knows that nothing above them is set.
  constexpr Uint128 Low128() const {
    assert(size_ <= 2);
    return {limbs_[1], limbs_[0]};
  }

  // Negative, zero or positive as a is below, equal to or above b. The top limb in use is
  // never zero, so the longer number is the larger one.
  friend constexpr int Compare(const BigInteger& a, const BigInteger& b) {
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (int i = a.size_ - 1; i >= 0; --i) {
      const auto at = static_cast<std::size_t>(i);
      if (a.limbs_[at] != b.limbs_[at]) return a.limbs_[at] < b.limbs_[at] ? -1 : 1;
    }
    return 0;
  }

 private:
  std::array<std::uint64_t, Capacity> limbs_{};  // lowest first; zero from size_ on
  int size_ = 0;                                 // limbs in use
};

}  // namespace kurswandler
