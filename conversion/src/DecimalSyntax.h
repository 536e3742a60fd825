// Lexes an amount text: blanks, a sign, and digits with at most one separator among them.
// Digits are checked and read eight at a time, a word of the text to one integer.
#pragma once

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "Inline.h"
#include "Powers.h"

namespace kurswandler {

// The most digits that always fit in 64 bits (10^19 < 2^64).
inline constexpr std::int64_t FastDigits = 19;

// An amount as typed: its digits and where the separator stood among them.
struct DecimalNumber {
  bool negative = false;
  std::string_view digitsText;  // the digits with the separator, if any, between them
  std::int64_t integerDigits = 0;
  std::int64_t fractionDigits = 0;
  // All digits as one integer, where there are at most FastDigits of them.
  std::uint64_t value = 0;
};

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The first and the last byte are compared without a loop: separators are one or two
// bytes wide, and a loop whose length changes from amount to amount mispredicts its exit.
constexpr bool StartsWithAt(std::string_view text, std::size_t at, std::string_view part) {
  const std::size_t size = part.size();
  if (size == 0 || size > text.size() - at) return false;
  // Both bytes at once, without a second branch.
  if (((text[at] ^ part[0]) | (text[at + size - 1] ^ part[size - 1])) != 0) return false;
  return size <= 2 || text.substr(at + 1, size - 2) == part.substr(1, size - 2);
}

// Eight characters at once, the first in the lowest byte whatever the processor's byte
// order.
constexpr std::uint64_t LoadEight(const char* text) {
  std::uint64_t eight = 0;
  if (!std::is_constant_evaluated() && std::endian::native == std::endian::little) {
    std::memcpy(&eight, text, sizeof eight);  // one load; the loop below is not always merged into one
    return eight;
  }
  for (int k = 0; k < 8; ++k) eight |= std::uint64_t{static_cast<unsigned char>(text[k])} << (8 * k);
  return eight;
}

// The eight bytes of `text` from `at` on, the first in the lowest byte, in a text of at
// least eight; where fewer than eight are left, the text's last eight moved down, with a
// zero byte for each one past its end. A zero byte is neither a digit nor a '0', so a run
// of either ends there by itself, and no loop has to find the end byte by byte.
constexpr std::uint64_t LoadAt(std::string_view text, std::size_t at) {
  assert(text.size() >= 8 && at <= text.size());
  const std::size_t rest = text.size() - at;
  if (rest >= 8) return LoadEight(text.data() + at);
  // In two steps: a shift by 64, for nothing left, is undefined.
  const auto drop = static_cast<int>(4 * (8 - rest));
  return (LoadEight(text.data() + text.size() - 8) >> drop) >> drop;
}

inline constexpr std::uint64_t EightZeros = 0x3030303030303030;

// Every byte from '0' to '9': no byte carries past 0x7F when 0x46 is added, and none
// borrows when 0x30 is taken away.
constexpr std::uint64_t NonDigitBytes(std::uint64_t eight) {
  return ((eight + 0x4646464646464646) | (eight - EightZeros)) & 0x8080808080808080;
}

constexpr bool AreEightDigits(std::uint64_t eight) { return NonDigitBytes(eight) == 0; }

// How many of the eight characters, from the first, are digits. Below the first non-digit
// byte nothing carries or borrows, so that byte's flag is exact, whatever those above it say.
// (Counts of bits are divided as unsigned: a signed division by 8 rounds towards zero with
// two more instructions, for counts that are never negative.)
constexpr int LeadingDigits(std::uint64_t eight) {
  return static_cast<int>(static_cast<unsigned>(std::countr_zero(NonDigitBytes(eight))) / 8);
}

// Eight digit values, one a byte with the first in the lowest, to their value in three
// multiplications: pairs, then fours, then eight.
constexpr std::uint64_t ValueOfEight(std::uint64_t digits) {
  constexpr std::uint64_t mask = 0x000000FF000000FF;
  constexpr std::uint64_t hundredAndMillion = 100 + (1000000ULL << 32);
  constexpr std::uint64_t oneAndTenThousand = 1 + (10000ULL << 32);
  digits = digits * 10 + (digits >> 8);
  digits = ((digits & mask) * hundredAndMillion + ((digits >> 16) & mask) * oneAndTenThousand) >> 32;
  return digits & 0xFFFFFFFFU;
}

// Eight digits to their value.
constexpr std::uint64_t ParseEight(std::uint64_t eight) { return ValueOfEight(eight - EightZeros); }

// The value of the first `count` (up to eight) characters, all digits, whatever follows
// them: their digit values moved up to the top of the word, with zeros in front of them.
// Taking away the '0's borrows only upwards, into the bytes that are then shifted out.
// Each shift in two steps: one by 64 is undefined.
constexpr std::uint64_t ParseLeading(std::uint64_t eight, int count) {
  assert(count >= 0 && count <= 8);
  const int drop = 4 * (8 - count);
  return ValueOfEight(((eight - EightZeros) << drop) << drop);
}

// Passes the run of digits from `at`, adding them to `value`, and returns where it ends:
// eight at a time, or one by one where fewer than eight bytes are left, as in a short
// text and in the cents at the end of a longer one, where two digits alone cost less
// than a word. A short text is told apart first so that the compiler unrolls its loop,
// which for most amounts is all of the lexing. The value is used only when the amount has
// at most 19 digits (it wraps past that), so beyond 24 digits of a run, as in a pasted
// text, the run is only checked.
constexpr std::size_t ScanDigitRun(std::string_view text, std::size_t at, std::uint64_t& value) {
  const auto oneByOne = [&] {
    for (; at < text.size(); ++at) {
      const unsigned digit = static_cast<unsigned char>(text[at]) - unsigned{'0'};  // wraps below '0'
      if (digit > 9) break;
      value = value * 10 + digit;
    }
    return at;
  };
  if (text.size() < 8) return oneByOne();
  if (text.size() - at < 8) return oneByOne();
  for (const std::size_t readUpTo = at + 24; at < readUpTo; at += 8) {
    const std::uint64_t eight = LoadAt(text, at);
    if (!AreEightDigits(eight)) {  // the run ends in this word: its digits in one step
      const int count = LeadingDigits(eight);
      value = value * PowersOfTen64[static_cast<std::size_t>(count)] + ParseLeading(eight, count);
      return at + static_cast<std::size_t>(count);
    }
    value = value * 100'000'000 + ParseEight(eight);
  }
  while (AreEightDigits(LoadAt(text, at))) at += 8;
  return at + static_cast<std::size_t>(LeadingDigits(LoadAt(text, at)));
}

// Accepts blanks around an optional sign and a run of digits with at most one decimal
// separator anywhere in it ("5," and ",5" too), and nothing else. No exponents and no
// group separators: "1.000,50" must not read as 1000.5 or as 1.
KURSWANDLER_INLINE constexpr std::optional<DecimalNumber> ScanDecimal(std::string_view text,
                                                                      std::string_view separator) {
  DecimalNumber number;
  std::size_t i = 0;
  const std::size_t size = text.size();
  while (i < size && IsBlank(text[i])) ++i;
  if (i < size && (text[i] == '-' || text[i] == '+')) {
    number.negative = text[i] == '-';
    ++i;
  }
  const std::size_t start = i;
  i = ScanDigitRun(text, i, number.value);
  number.integerDigits = static_cast<std::int64_t>(i - start);
  if (StartsWithAt(text, i, separator)) {
    i += separator.size();
    const std::size_t fractionStart = i;
    i = ScanDigitRun(text, i, number.value);
    number.fractionDigits = static_cast<std::int64_t>(i - fractionStart);
  }
  number.digitsText = std::string_view(text.data() + start, i - start);
  while (i < size && IsBlank(text[i])) ++i;
  if (i != size || number.integerDigits + number.fractionDigits == 0) return std::nullopt;
  return number;
}

}  // namespace kurswandler
