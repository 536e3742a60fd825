// The number text of a count of ten-thousandths as CurrToStr writes it: the sign, the
// integer digits, and only where the fraction is not zero the separator and the fraction
// without trailing zeros.
//
// The digits are made four or eight at a time, two for each look-up in a table of pairs,
// and written as whole words into one buffer with as many leading zeros as a word holds;
// the text then starts at its first significant digit. How many digits an amount has is
// as good as random, and a loop that stopped after them would mispredict its exit.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include <kurswandler/AmountConversion.h>

#include "DecimalSyntax.h"
#include "Inline.h"
#include "Powers.h"

namespace kurswandler {

// "00" to "99" as two characters each, the first in the lower byte: two digits for one
// division by a hundred and a look-up.
inline constexpr std::array<std::uint16_t, 100> DigitPairs = [] {
  std::array<std::uint16_t, 100> pairs{};
  for (unsigned i = 0; i < pairs.size(); ++i)
    pairs[i] = static_cast<std::uint16_t>(('0' + i / 10) | ('0' + i % 10) << 8);
  return pairs;
}();

// The four digits of `value` (below 10^4), leading zeros included, as four characters with
// the first in the lowest byte, as LoadEight reads a text.
constexpr std::uint32_t FourDigits(std::uint32_t value) {
  return DigitPairs[value / 100] | std::uint32_t{DigitPairs[value % 100]} << 16;
}

// The eight digits of `value` (below 10^8) the same way.
constexpr std::uint64_t EightDigits(std::uint32_t value) {
  return FourDigits(value / 10000) | std::uint64_t{FourDigits(value % 10000)} << 32;
}

// Eight characters written at once, the first from the lowest byte: LoadEight backwards.
inline void StoreEight(char* text, std::uint64_t eight) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(text, &eight, sizeof eight);
  } else {
    for (int k = 0; k < 8; ++k) text[k] = static_cast<char>(eight >> (8 * k));
  }
}

// The same for four.
inline void StoreFour(char* text, std::uint32_t four) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(text, &four, sizeof four);
  } else {
    for (int k = 0; k < 4; ++k) text[k] = static_cast<char>(four >> (8 * k));
  }
}

// How many bytes of a word of digits made as above, from the first, are zero: the leading
// zeros of a number once the digits are taken away from '0's.
constexpr int LeadingZeros(std::uint64_t word) {
  return static_cast<int>(static_cast<unsigned>(std::countr_zero(word)) / 8);
}

// A block of bytes that a text of up to BlockText bytes lies at the start of, with the
// bytes after it readable: a string holds that many without allocating.
inline constexpr std::size_t BlockText = 15;
using TextBlock = std::array<char, BlockText + 1>;

// A number text in the making: the integer digits in a word of four or words of eight,
// leading zeros included, that end where the separator goes, and the separator and the
// fraction after them in the same buffer where the separator has one or two bytes, as
// that of every locale has. The text starts at its first significant digit, or at the
// sign before it.
//
// The buffer is the caller's: in an object of its own, whose bytes the text's strings are
// copied from, it leaves this one with only numbers, which the compiler keeps in
// registers. In the same object, they would all be kept in memory with the bytes.
class NumberText {
  static constexpr int FractionAt = 20;  // where the integer digits end

 public:
  // Room for a block from the text's start, which is before FractionAt.
  using Buffer = std::array<char, FractionAt + BlockText + 1>;

  KURSWANDLER_INLINE NumberText(Currency value, std::string_view separator, Buffer& buffer)
      : digits_(buffer.data()) {
    const bool negative = value.count < 0;
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value.count) : static_cast<std::uint64_t>(value.count);
    const std::uint64_t whole = magnitude / 10000;
    const auto fraction = static_cast<std::uint32_t>(magnitude - whole * 10000);
    const int integerDigits = WriteWhole(whole);
    start_ = FractionAt - integerDigits - (negative ? 1 : 0);
    digits_[FractionAt - integerDigits - 1] = '-';  // outside the text when not negative
    // The fraction's trailing zeros are the top bytes of its word.
    fraction_ = FourDigits(fraction);
    fractionLength_ = static_cast<int>((std::bit_width(fraction_ ^ 0x30303030U) + 7) / 8);
    end_ = FractionAt;
    const std::size_t size = separator.size();
    complete_ = fractionLength_ == 0 || size - 1 < 2;  // no fraction, or one or two bytes
    if (fractionLength_ == 0 || !complete_) return;
    // The separator and the fraction after it in one word: the first and the last byte
    // are the same one for a separator of one byte.
    const std::uint64_t mark = static_cast<unsigned char>(separator.front()) |
                               std::uint64_t{static_cast<unsigned char>(separator.back())} << 8 * (size - 1);
    StoreEight(digits_ + FractionAt, mark | std::uint64_t{fraction_} << 8 * size);
    end_ += static_cast<int>(size) + fractionLength_;
  }

  // Whether the text lies whole in the buffer, and in a block of BlockText bytes there.
  bool InBlock() const { return complete_ && end_ - start_ <= static_cast<int>(BlockText); }
  const char* Block() const { return digits_ + start_; }
  std::size_t Size() const { return static_cast<std::size_t>(end_ - start_); }

  // Appends the text to `text`, with `separator`, the one it was made with.
  void AppendTo(std::string& text, std::string_view separator) const {
    text.append(Block(), Size());
    if (complete_) return;
    text.append(separator);
    char fraction[4];
    StoreFour(fraction, fraction_);
    text.append(fraction, static_cast<std::size_t>(fractionLength_));
  }

 private:
  // Writes the integer digits to end at FractionAt and gives their count. At most 15: one
  // word of four below 10^4, two up to 10^8, else two words of eight. The leading zeros
  // are the lowest bytes of the first word that are '0'; in a word of four alone, the
  // last digit always counts.
  KURSWANDLER_INLINE int WriteWhole(std::uint64_t whole) {
    if (whole < 10000) {
      const std::uint32_t four = FourDigits(static_cast<std::uint32_t>(whole));
      StoreFour(digits_ + FractionAt - 4, four);
      return 4 - LeadingZeros((four ^ 0x30303030U) | 0xFF000000U);
    }
    if (whole < 100'000'000) {
      const std::uint32_t high = FourDigits(static_cast<std::uint32_t>(whole / 10000));
      StoreFour(digits_ + FractionAt - 8, high);
      StoreFour(digits_ + FractionAt - 4, FourDigits(static_cast<std::uint32_t>(whole % 10000)));
      return 8 - LeadingZeros(high ^ 0x30303030U);
    }
    const std::uint64_t high = EightDigits(static_cast<std::uint32_t>(whole / 100'000'000));
    StoreEight(digits_ + FractionAt - 16, high);
    StoreEight(digits_ + FractionAt - 8, EightDigits(static_cast<std::uint32_t>(whole % 100'000'000)));
    return 16 - LeadingZeros(high ^ EightZeros);
  }

  char* digits_;
  std::uint32_t fraction_ = 0;
  int start_ = 0;
  int end_ = 0;
  int fractionLength_ = 0;
  bool complete_ = true;  // the separator and the fraction are in the buffer, where there is a fraction
};

}  // namespace kurswandler
