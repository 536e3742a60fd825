// Reads a decimal amount text and rounds its exact value, correctly, to a binary format
// of a given width. Linear in the length of the text, whatever the text holds.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "BigInteger.h"
#include "ExtendedNumber.h"
#include "WideInteger.h"

namespace kurswandler {

// An amount as typed: its digits and where the separator stood among them.
struct DecimalNumber {
  bool negative = false;
  std::string_view digitsText;  // the digits with the separator, if any, between them
  std::int64_t integerDigits = 0;
  std::int64_t fractionDigits = 0;
  // All digits as one integer, where there are at most FastDigits of them.
  std::uint64_t value = 0;
};

inline constexpr std::int64_t FastDigits = 19;

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The first and the last byte are compared without a loop: separators are one or two
// bytes wide, and a loop whose length changes from amount to amount mispredicts its exit.
constexpr bool StartsWithAt(std::string_view text, std::size_t at, std::string_view part) {
  const std::size_t size = part.size();
  if (size == 0 || size > text.size() - at) return false;
  // Both bytes at once, without a second branch.
  if (((text[at] ^ part[0]) | (text[at + size - 1] ^ part[size - 1])) != 0) return false;
  for (std::size_t k = 1; k + 1 < size; ++k) {
    if (text[at + k] != part[k]) return false;
  }
  return true;
}

// Eight characters at once, the first in the lowest byte whatever the processor's byte
// order, so that long runs of digits are checked and read eight at a time.
constexpr std::uint64_t LoadEight(const char* text) {
  std::uint64_t eight = 0;
  if (!std::is_constant_evaluated() && std::endian::native == std::endian::little) {
    std::memcpy(&eight, text, sizeof eight);  // one load; the loop below is not always merged into one
    return eight;
  }
  for (int k = 0; k < 8; ++k) eight |= std::uint64_t{static_cast<unsigned char>(text[k])} << (8 * k);
  return eight;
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
constexpr int LeadingDigits(std::uint64_t eight) { return std::countr_zero(NonDigitBytes(eight)) / 8; }

// Eight digits to their value in three multiplications: pairs, then fours, then eight.
constexpr std::uint64_t ParseEight(std::uint64_t eight) {
  constexpr std::uint64_t mask = 0x000000FF000000FF;
  constexpr std::uint64_t hundredAndMillion = 100 + (1000000ULL << 32);
  constexpr std::uint64_t oneAndTenThousand = 1 + (10000ULL << 32);
  eight -= EightZeros;
  eight = eight * 10 + (eight >> 8);
  eight = ((eight & mask) * hundredAndMillion + ((eight >> 16) & mask) * oneAndTenThousand) >> 32;
  return eight & 0xFFFFFFFFU;
}

// 10^0 to 10^19, all that 64 bits hold.
inline constexpr std::array<std::uint64_t, 20> PowersOfTenSmall = [] {
  std::array<std::uint64_t, 20> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
  return powers;
}();

// The value of the first `count` (up to eight) characters, all digits: moved up to the
// top of the word, with zeros in front of them. Each shift in two steps: one by 64 is
// undefined.
constexpr std::uint64_t ParseLeading(std::uint64_t eight, int count) {
  assert(count >= 0 && count <= 8);
  const int drop = 4 * (8 - count);
  return ParseEight(((eight << drop) << drop) | ((EightZeros >> (4 * count)) >> (4 * count)));
}

// Passes a run of digits from `at`, adding them to `value`. The value is used only when the
// amount has at most 19 digits (it wraps past that), so beyond 24 digits of a run, as in a
// pasted text, the run is only checked, sixteen bytes a step, and a run that goes on to the
// end of the text is checked up to there with one last load of its final eight bytes.
constexpr std::size_t ReadDigitRun(std::string_view text, std::size_t at, std::uint64_t& value) {
  const std::size_t size = text.size();
  for (const std::size_t readUpTo = at + 24; size - at >= 8 && at < readUpTo; at += 8) {
    const std::uint64_t eight = LoadEight(text.data() + at);
    if (!AreEightDigits(eight)) {  // the run ends in this word: its digits in one step, not one by one
      const int count = LeadingDigits(eight);
      value = value * PowersOfTenSmall[static_cast<std::size_t>(count)] + ParseLeading(eight, count);
      return at + static_cast<std::size_t>(count);
    }
    value = value * 100'000'000 + ParseEight(eight);
  }
  if (size - at >= 8 && AreEightDigits(LoadEight(text.data() + at))) {  // a long run
    for (at += 8; size - at >= 16; at += 16) {
      const std::uint64_t first = LoadEight(text.data() + at);
      const std::uint64_t second = LoadEight(text.data() + at + 8);
      if (!AreEightDigits(first) || !AreEightDigits(second)) break;
    }
    while (size - at >= 8 && AreEightDigits(LoadEight(text.data() + at))) at += 8;
    if (size - at < 8 && AreEightDigits(LoadEight(text.data() + size - 8))) return size;
  }
  if (size - at < 8 && size >= 8 && at < size) {  // the run's end is in the text's last word
    const std::uint64_t eight = LoadEight(text.data() + size - 8) >> (8 * (8 - (size - at)));
    const int count = LeadingDigits(eight);
    value = value * PowersOfTenSmall[static_cast<std::size_t>(count)] + ParseLeading(eight, count);
    return at + static_cast<std::size_t>(count);
  }
  for (; at < size && IsDigit(text[at]); ++at)
    value = value * 10 + static_cast<std::uint64_t>(text[at] - '0');
  return at;
}

// Accepts blanks around an optional sign and a run of digits with at most one decimal
// separator anywhere in it ("5," and ",5" too), and nothing else. No exponents and no
// group separators: "1.000,50" must not read as 1000.5 or as 1.
constexpr std::optional<DecimalNumber> ScanDecimal(std::string_view text, std::string_view separator) {
  DecimalNumber number;
  std::size_t i = 0;
  const std::size_t size = text.size();
  while (i < size && IsBlank(text[i])) ++i;
  if (i < size && (text[i] == '-' || text[i] == '+')) {
    number.negative = text[i] == '-';
    ++i;
  }
  const std::size_t start = i;
  // The value wraps past 19 digits; it is used only when it did not.
  i = ReadDigitRun(text, i, number.value);
  number.integerDigits = static_cast<std::int64_t>(i - start);
  if (StartsWithAt(text, i, separator)) {
    i += separator.size();
    const std::size_t fractionStart = i;
    i = ReadDigitRun(text, i, number.value);
    number.fractionDigits = static_cast<std::int64_t>(i - fractionStart);
  }
  number.digitsText = text.substr(start, i - start);
  while (i < size && IsBlank(text[i])) ++i;
  if (i != size || number.integerDigits + number.fractionDigits == 0) return std::nullopt;
  return number;
}

// The digits that carry the value: from the first non-zero digit to the last non-zero one
// of the fraction. Zeros at the end of the fraction change no value, so a spreadsheet's
// "1,50000000000000000000" has two significant digits and reads as fast as "1,5".
struct SignificantDigits {
  std::string_view text;             // all digits and the separator: what may be read around the two below
  std::string_view whole;            // integer digits from the first non-zero one
  std::string_view fraction;         // fraction digits up to the last non-zero one
  std::int64_t exponent = 0;         // the value: all these digits as one integer, times 10^exponent
  std::int64_t leadingExponent = 0;  // the power of ten of the first digit

  constexpr std::int64_t Count() const { return static_cast<std::int64_t>(whole.size() + fraction.size()); }
};

// The zeros a run of digits starts with. Past the whole words of zeros, the rest are
// counted in one word, not one by one in a loop of varying length: the next word, or the
// run's last one moved down to start at `at` (the count stops at the run's end).
constexpr std::size_t SkipZeros(std::string_view digits) {
  const std::size_t size = digits.size();
  std::size_t at = 0;
  while (size - at >= 8 && LoadEight(digits.data() + at) == EightZeros) at += 8;
  if (size - at >= 8)
    return at + static_cast<std::size_t>(std::countr_zero(LoadEight(digits.data() + at) ^ EightZeros) / 8);
  if (size >= 8 && at < size) {
    const std::size_t rest = size - at;
    const std::uint64_t last = (LoadEight(digits.data() + size - 8) ^ EightZeros) >> (8 * (8 - rest));
    return at + std::min(rest, static_cast<std::size_t>(std::countr_zero(last) / 8));
  }
  while (at < size && digits[at] == '0') ++at;
  return at;
}

constexpr SignificantDigits FindSignificantDigits(const DecimalNumber& number) {
  SignificantDigits digits;
  digits.text = number.digitsText;
  digits.whole = number.digitsText.substr(0, static_cast<std::size_t>(number.integerDigits));
  digits.fraction =
      number.digitsText.substr(number.digitsText.size() - static_cast<std::size_t>(number.fractionDigits));
  // Zeros at the fraction's end: whole words of them, then the rest counted in the word that
  // ends there (reaching back into the digits before the fraction where it is short; what
  // lies before the fraction's first digit is not counted).
  std::size_t end = digits.fraction.size();
  while (end >= 8 && LoadEight(digits.fraction.data() + end - 8) == EightZeros) end -= 8;
  const auto before = static_cast<std::size_t>(digits.fraction.data() - number.digitsText.data());
  if (before + end >= 8) {
    const std::uint64_t last = LoadEight(digits.fraction.data() + end - 8) ^ EightZeros;
    end -= std::min(end, static_cast<std::size_t>(std::countl_zero(last) / 8));
  }
  while (end > 0 && digits.fraction[end - 1] == '0') --end;
  digits.fraction = digits.fraction.substr(0, end);
  digits.exponent = -static_cast<std::int64_t>(end);
  std::size_t start = SkipZeros(digits.whole);
  digits.whole.remove_prefix(start);
  if (!digits.whole.empty()) {
    digits.leadingExponent = static_cast<std::int64_t>(digits.whole.size()) - 1;
  } else {  // below one: the first significant digit is in the fraction
    start = SkipZeros(digits.fraction);
    digits.fraction.remove_prefix(start);
    digits.leadingExponent = -static_cast<std::int64_t>(start) - 1;
  }
  return digits;
}

// `count` digits of `text` from `at` added to `value`: eight at a time, and the rest in one
// step from a word around them, the one that starts there or, near the text's end, the one
// that ends with them. Only a text of fewer than eight bytes is read digit by digit.
constexpr std::uint64_t ReadDigits(std::string_view text, std::size_t at, std::size_t count,
                                   std::uint64_t value) {
  for (; count >= 8; at += 8, count -= 8)
    value = value * 100'000'000 + ParseEight(LoadEight(text.data() + at));
  if (count == 0) return value;
  std::uint64_t eight = 0;
  if (text.size() - at >= 8) {
    eight = LoadEight(text.data() + at);
  } else if (at + count >= 8) {
    eight = LoadEight(text.data() + at + count - 8) >> (8 * (8 - count));
  } else {
    for (; count > 0; ++at, --count) value = value * 10 + static_cast<std::uint64_t>(text[at] - '0');
    return value;
  }
  return value * PowersOfTenSmall[count] + ParseLeading(eight, static_cast<int>(count));
}

// `count` significant digits from the `from`-th on (at most 19), as one integer.
constexpr std::uint64_t DigitsValue(const SignificantDigits& digits, std::size_t from, std::size_t count) {
  const auto offset = [&digits](std::string_view part) {
    return static_cast<std::size_t>(part.data() - digits.text.data());
  };
  const std::size_t wholeSize = digits.whole.size();
  const std::size_t start = std::min(from, wholeSize);
  const std::size_t inWhole = std::min(count, wholeSize - start);
  const std::uint64_t value = ReadDigits(digits.text, offset(digits.whole) + start, inWhole, 0);
  if (inWhole == count) return value;
  return ReadDigits(digits.text, offset(digits.fraction) + from + inWhole - wholeSize, count - inWhole,
                    value);
}

constexpr bool HasNonZeroDigit(std::string_view digits) { return SkipZeros(digits) != digits.size(); }

// The eight significant digits from the k-th on as one word, the first in the lowest byte,
// without a branch where they straddle the separator: the bytes before it from a load in
// the integer digits, the rest from a load that ends in the fraction. With k + 8 <= Count()
// each load that is used lies in the text: the one in the integer digits ends at most in
// the fraction's digits from the k-th on, the one in the fraction starts after the
// separator, past the integer digits before the k-th.
constexpr std::uint64_t EightDigitsAt(const SignificantDigits& digits, std::size_t k) {
  assert(k + 8 <= static_cast<std::size_t>(digits.Count()));
  const auto inWhole = static_cast<std::ptrdiff_t>(digits.whole.size()) - static_cast<std::ptrdiff_t>(k);
  const int fromWhole = static_cast<int>(std::clamp<std::ptrdiff_t>(inWhole, 0, 8));
  const char* const wholeAt = digits.whole.data() + std::min(k, digits.whole.size());
  const char* const fractionAt = inWhole >= 8 ? wholeAt : digits.fraction.data() - inWhole;
  const std::uint64_t mask = ((std::uint64_t{1} << (4 * fromWhole)) << (4 * fromWhole)) - 1;
  return (LoadEight(wholeAt) & mask) | (LoadEight(fractionAt) & ~mask);
}

// The first `kept` (up to 38) significant digits as one integer. From 20 digits on, in
// five words of eight that end at the last of them, so that no loop runs a varying number
// of times: word j starts at kept - 40 + 8 j, and of the first three words, which may
// start before the first digit, only the digits from it on count (read from the word at
// the first digit). Fewer, which a small amount far behind the separator has, fit 64 bits.
constexpr Uint128 FirstDigits(const SignificantDigits& digits, std::int64_t kept) {
  assert(kept <= 38 && kept <= digits.Count());
  if (kept <= FastDigits) return MakeUint128(DigitsValue(digits, 0, static_cast<std::size_t>(kept)));
  const auto partWord = [&digits](std::int64_t start) {
    const auto count = static_cast<int>(std::clamp<std::int64_t>(8 + start, 0, 8));
    return ParseLeading(EightDigitsAt(digits, static_cast<std::size_t>(std::max<std::int64_t>(start, 0))),
                        count);
  };
  const auto fullWord = [&digits](std::int64_t start) {
    return ParseEight(EightDigitsAt(digits, static_cast<std::size_t>(start)));
  };
  const std::uint64_t first = partWord(kept - 40);  // at most six digits
  const std::uint64_t middle = partWord(kept - 32) * 100'000'000 + partWord(kept - 24);
  const std::uint64_t last = fullWord(kept - 16) * 100'000'000 + fullWord(kept - 8);
  return Add(Add(MultiplyFull(first * PowersOfTenSmall[13], PowersOfTenSmall[19]),
                 MultiplyFull(middle, PowersOfTenSmall[16])),
             MakeUint128(last));
}

namespace detail {

// Up to 19 significant digits and 27 fraction digits: the digits fit in 64 bits, and 5^27
// is below 2^63, so the value digits / 10^q = digits / 5^q * 2^-q is one 128-by-64-bit
// division by a constant of this table.
inline constexpr int FastFractionDigits = 27;

struct PowerOfFive {
  Reciprocal reciprocal;  // of 5^q * 2^shift, which has its top bit set
  int shift = 0;
};

inline constexpr std::array<PowerOfFive, FastFractionDigits + 1> PowersOfFive = [] {
  std::array<PowerOfFive, FastFractionDigits + 1> powers{};
  std::uint64_t power = 1;
  for (std::size_t q = 0; q < powers.size(); ++q, power *= 5) {
    const int shift = std::countl_zero(power);
    powers[q] = {MakeReciprocal(power << shift), shift};
  }
  return powers;
}();

// The digits are shifted to fill 64 bits, n = value * 2^a, and so is the divisor,
// d = 5^q * 2^shift. Dividing n * 2^64, or n * 2^63 when n >= d, by d leaves a quotient of
// exactly 64 bits (n / d lies between 1/2 and 2) and a remainder r < d, so the value is
// (quotient + r / d) * 2^e. Comparing r with d - r gives the next bit and whether anything
// lies beyond it: the exact value as the rounding helper takes it, one bit wider.
constexpr Extended DecimalToBinaryFast(bool negative, std::uint64_t value, int fractionDigits, int bits) {
  if (fractionDigits == 0) return RoundToBits(negative, MakeUint128(value), 0, false, bits);
  const PowerOfFive& power = PowersOfFive[static_cast<std::size_t>(fractionDigits)];
  const std::uint64_t divisor = power.reciprocal.divisor;
  const int valueShift = std::countl_zero(value);
  const std::uint64_t normalised = value << valueShift;
  // Without a branch: whether the digits lie above the divisor is as good as random.
  const auto halved = static_cast<std::uint64_t>(normalised >= divisor);
  const Uint128 dividend{normalised >> halved, (normalised << 63) & (0 - halved)};
  const NarrowQuotient division = DivideNarrow(dividend, power.reciprocal);
  const std::uint64_t rest = divisor - division.remainder;
  const bool halfOrMore = division.remainder >= rest;
  // Anything beyond the next bit: the remainder is not exactly half, or not zero.
  const std::uint64_t exactly = rest & (0 - static_cast<std::uint64_t>(halfOrMore));
  const bool sticky = division.remainder != exactly;
  const Uint128 doubled{division.quotient >> 63, (division.quotient << 1) | (halfOrMore ? 1U : 0U)};
  return RoundToBits(negative, doubled,
                     power.shift - valueShift + static_cast<int>(halved) - 65 - fractionDigits, sticky, bits);
}

// Amounts from 10^39 on exceed single precision (about 3.4 * 10^38) however they round;
// amounts below 10^-20 convert to a zero count at every rate. Neither needs exact digits.
inline constexpr std::int64_t LargestLeadingExponent = 38;
inline constexpr std::int64_t SmallestLeadingExponent = -20;

// 38 digits fit in 128 bits (10^38 < 2^127). With the first digit between 10^-20 and 10^38,
// the 38 kept digits stand for 10^p with p from -57 to 38.
inline constexpr std::int64_t WideDigits = 38;
inline constexpr int SmallestPowerOfTen = static_cast<int>(SmallestLeadingExponent - WideDigits + 1);
inline constexpr int LargestPowerOfTen = static_cast<int>(LargestLeadingExponent);

// number * 5^exponent: 27 fives a step (5^27 < 2^63), then the rest from the table.
constexpr void MultiplyByPowerOfFive(BigInteger& number, int exponent) {
  assert(exponent >= 0);
  constexpr const PowerOfFive& most = PowersOfFive[FastFractionDigits];
  for (; exponent >= FastFractionDigits; exponent -= FastFractionDigits)
    number.MultiplyAdd(most.reciprocal.divisor >> most.shift, 0);
  const PowerOfFive& rest = PowersOfFive[static_cast<std::size_t>(exponent)];
  number.MultiplyAdd(rest.reciprocal.divisor >> rest.shift, 0);
}

constexpr BigInteger PowerOfFiveBig(int exponent) {
  BigInteger power(MakeUint128(1));
  MultiplyByPowerOfFive(power, exponent);
  return power;
}

// 10^p = (significand + delta) * 2^exponent with the significand's top bit set and
// 0 <= delta < 1: the power truncated to 128 bits. Exact (delta = 0) from 10^0 on, where it
// is 5^p * 2^p and 5^38 has 89 bits; below, 2^(l + 127) / 5^-p rounded down, for 5^-p of l
// bits, lies between 2^127 and 2^128.
struct PowerOfTen {
  Uint128 significand;
  int exponent = 0;
  bool exact = false;
};

inline constexpr std::array<PowerOfTen, LargestPowerOfTen - SmallestPowerOfTen + 1> PowersOfTen = [] {
  std::array<PowerOfTen, LargestPowerOfTen - SmallestPowerOfTen + 1> powers{};
  for (int p = SmallestPowerOfTen; p <= LargestPowerOfTen; ++p) {
    PowerOfTen& power = powers[static_cast<std::size_t>(p - SmallestPowerOfTen)];
    if (p >= 0) {
      const Uint128 five = PowerOfFiveBig(p).Low128();
      const int shift = 128 - BitLength(five);
      power = {ShiftLeft(five, shift), p - shift, true};
    } else {
      const int length = PowerOfFiveBig(-p).BitLength();
      BigInteger quotient(MakeUint128(1));
      quotient.ShiftLeft(length + 127);
      // floor(floor(x / a) / b) = floor(x / ab): by 5^13 (below 2^32) while it goes.
      int fives = -p;
      for (; fives >= 13; fives -= 13) quotient.DivideSmall(1220703125U);
      for (; fives > 0; --fives) quotient.DivideSmall(5);
      power = {quotient.Low128(), p - length - 127, false};
    }
  }
  return powers;
}();

// What the wide path leaves to the exact comparison: the halfway point next to which the
// exact value lies, (2 below + 1) * 2^exponent, between the neighbours below * 2^(exponent
// + 1) and one unit above, and the first digits as it read them.
struct Halfway {
  std::uint64_t below = 0;
  int exponent = 0;
  Uint128 leading;  // the first `kept` significant digits as one integer
  std::int64_t kept = 0;
};

// 20 to 38 significant digits, or the first 38 of a longer text, as w: the digits shifted
// left by z to fill 128 bits. With t the truncated power, delta its error, and t' < 1 what
// the dropped digits are worth in units of the last kept one, the exact scaled value is
//   (w + t' 2^z)(t + delta) = w t + e,  0 <= e < w + 2^z (t + 1) <= 2^128 + 2^(z + 128).
// Let h be the high half of the 256-bit product w t. One unit of h is 2^128, so the exact
// value lies in [h, h + window) units with window = 2, or 2 + 2^z when digits were dropped
// (then 38 digits are kept, at least 10^37 > 2^122, so z <= 5). Rounding h to `bits` bits
// drops at least 63 of its bits, and the rounded value changes only at the points halfway
// between two neighbouring results. If none lies in the window, every value in it rounds
// as h does (past the end of h's unit it still rounds to the same neighbour): that is the
// rounding of h with no sticky bit. If one does, it is the only one (the next lies 2^63
// units away), and the exact value lies between h's truncation to `bits` bits and one unit
// above it, on one side of that point or on it: the exact comparison decides. That is
// every exact halfway point, and by chance about one amount in 2^58.
// The rounded value, or zero where the window holds a halfway point (no amount read here
// rounds to zero); `halfway` then holds what the exact comparison needs. A value of 16
// bytes comes back in registers, where an optional would go through memory.
constexpr Extended DecimalToBinaryWide(bool negative, const SignificantDigits& digits, int bits,
                                       Halfway& halfway) {
  const std::int64_t kept = digits.Count() < WideDigits ? digits.Count() : WideDigits;
  const Uint128 leading = FirstDigits(digits, kept);
  // The fraction's last digit is never zero; the integer part's may be.
  const bool dropped =
      digits.Count() > kept &&
      (!digits.fraction.empty() || HasNonZeroDigit(digits.whole.substr(static_cast<std::size_t>(kept))));
  const auto p = static_cast<int>(digits.exponent + digits.Count() - kept);
  assert(p >= SmallestPowerOfTen && p <= LargestPowerOfTen);
  const PowerOfTen& power = PowersOfTen[static_cast<std::size_t>(p - SmallestPowerOfTen)];
  const int shift = 128 - BitLength(leading);
  const Uint256 product = MultiplyWide(ShiftLeft(leading, shift), power.significand);
  const int exponent = power.exponent - shift + 128;
  // From 10^0 on, with every digit kept, the product is exact: the low half is the sticky bit.
  if (power.exact && !dropped)
    return RoundToBits(negative, product.high, exponent, !(product.low == Uint128{}), bits);

  assert(!dropped || shift <= 5);
  const std::uint64_t window = dropped ? 2 + (std::uint64_t{1} << shift) : 2;
  const int dropBits = BitLength(product.high) - bits;
  const Uint128 below = ShiftRight(product.high, dropBits);
  const Uint128 droppedPart = Subtract(product.high, ShiftLeft(below, dropBits));
  const Uint128 half = ShiftLeft(MakeUint128(1), dropBits - 1);
  if (!(half < droppedPart) && Subtract(half, droppedPart) < MakeUint128(window)) {
    halfway = {below.low, exponent + dropBits - 1, leading, kept};
    return {negative, 0, 0};
  }
  return RoundToBits(negative, product.high, exponent, false, bits);
}

// Significant digits the exact comparison keeps; any further non-zero digit is remembered
// only as "a little more". That loses nothing. The value x and the halfway point H lie in
// one unit [m, m + 1) * 2^(g + 1) with m >= 2^(bits - 1), so H > x / 2, and x is at least
// 10^-20 > 2^-67: H = (2m + 1) * 2^g with 2m + 1 < 2^65 has g >= -131, and its decimal
// digits are those of (2m + 1) * 5^-g < 10^112, at most 112 of them. Its first lies at
// most one place below x's first, its last at least 15 places above the last kept digit
// of x, so H is a whole multiple of that digit's unit u. Kept digits K * u below H leave
// K * u + u <= H, and x, below K * u + u, stays below H; above H it stays above; only
// on H do the dropped digits count, and then x lies above it.
inline constexpr int MaxDigits = 128;

// The amounts the wide path leaves undecided: the text's digits N * 10^q against the
// halfway point (2 below + 1) * 2^g, exactly, on integers. With 10^q = 5^q * 2^q, both
// sides are A * 2^q and B * 2^g for A = N * 5^q, B = 2 below + 1 when q >= 0, and, both
// multiplied by 5^-q, A = N, B = (2 below + 1) * 5^-q when q < 0. The side with the larger
// power of two is shifted by the difference, and the two integers are compared: they lie
// within a factor of two of each other, so each takes about as many limbs as the digits.
// Below the halfway point the value rounds down, above it up, and on it to the even one.
constexpr Extended DecimalToBinaryExact(bool negative, const SignificantDigits& digits, const Halfway& wide,
                                        int bits) {
  const std::int64_t taken = digits.Count() < MaxDigits ? digits.Count() : MaxDigits;
  BigInteger value(wide.leading);
  for (std::int64_t k = wide.kept; k < taken; k += FastDigits) {  // 19 digits a step: 10^19 < 2^64
    const auto count = static_cast<std::size_t>(std::min(FastDigits, taken - k));
    value.MultiplyAdd(PowersOfTenSmall[count], DigitsValue(digits, static_cast<std::size_t>(k), count));
  }
  const bool truncated =
      digits.Count() > taken &&
      (!digits.fraction.empty() || HasNonZeroDigit(digits.whole.substr(static_cast<std::size_t>(taken))));
  const auto q = static_cast<int>(digits.exponent + digits.Count() - taken);  // the value is N * 10^q
  const Uint128 odd{wide.below >> 63, (wide.below << 1) | 1U};
  BigInteger halfway(odd);
  if (q >= 0) {
    MultiplyByPowerOfFive(value, q);
  } else {
    MultiplyByPowerOfFive(halfway, -q);
  }
  const int g = wide.exponent;
  if (q > g) {
    value.ShiftLeft(q - g);
  } else {
    halfway.ShiftLeft(g - q);
  }
  const int order = Compare(value, halfway);
  // 2 below (+ 1 from the halfway point on) and the sticky bit above it: the rounding
  // helper then rounds down, to even on a tie, or up.
  const Uint128 doubled{odd.high, odd.low & (order >= 0 ? ~std::uint64_t{0} : ~std::uint64_t{1})};
  return RoundToBits(negative, doubled, g, order > 0 || (order == 0 && truncated), bits);
}

}  // namespace detail

// Most amounts: at most 19 digits, and a first significant one not below 10^-20.
constexpr bool IsShort(const DecimalNumber& number) {
  return number.integerDigits + number.fractionDigits <= FastDigits &&
         number.fractionDigits <= -detail::SmallestLeadingExponent;
}

constexpr Extended ShortToBinary(const DecimalNumber& number, int bits) {
  if (number.value == 0) return {number.negative, 0, 0};
  return detail::DecimalToBinaryFast(number.negative, number.value, static_cast<int>(number.fractionDigits),
                                     bits);
}

// The value of the number rounded to `bits` significant bits, ties to even; nothing when
// it is 10^39 or more. Amounts below 10^-20 come back as zero, which changes no result.
// Every path computes the same correctly rounded value: the fast one exactly, the wide
// one where its error bound decides, the exact comparison for any number of digits.
constexpr std::optional<Extended> DecimalToBinary(const DecimalNumber& number, int bits) {
  if (IsShort(number)) return ShortToBinary(number, bits);
  const SignificantDigits digits = FindSignificantDigits(number);
  if (digits.Count() == 0 || digits.leadingExponent < detail::SmallestLeadingExponent)
    return Extended{number.negative, 0, 0};
  if (digits.leadingExponent > detail::LargestLeadingExponent) return std::nullopt;
  if (digits.Count() <= FastDigits && -digits.exponent <= detail::FastFractionDigits) {
    return detail::DecimalToBinaryFast(number.negative,
                                       DigitsValue(digits, 0, static_cast<std::size_t>(digits.Count())),
                                       static_cast<int>(-digits.exponent), bits);
  }
  detail::Halfway halfway;
  const Extended wide = detail::DecimalToBinaryWide(number.negative, digits, bits, halfway);
  if (!wide.IsZero()) return wide;
  return detail::DecimalToBinaryExact(number.negative, digits, halfway, bits);
}

}  // namespace kurswandler
