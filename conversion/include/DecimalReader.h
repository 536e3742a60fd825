// Reads a decimal amount text and rounds its exact value, correctly, to a binary format
// of a given width. Linear in the length of the text, whatever the text holds.
#pragma once

#include <array>
#include <cstdint>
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
  std::uint64_t value = 0;  // all digits as one integer, where there are at most 19
};

inline constexpr std::int64_t FastDigits = 19;  // 10^19 - 1 fits in 64 bits

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr bool StartsWithAt(std::string_view text, std::size_t at, std::string_view part) {
  if (part.empty() || part.size() > text.size() - at) return false;
  for (std::size_t k = 0; k < part.size(); ++k) {
    if (text[at + k] != part[k]) return false;
  }
  return true;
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
  std::int64_t digits = 0;
  for (; i < size && IsDigit(text[i]); ++i, ++digits) {
    if (digits < FastDigits) number.value = number.value * 10 + static_cast<std::uint64_t>(text[i] - '0');
  }
  number.integerDigits = digits;
  if (StartsWithAt(text, i, separator)) {
    i += separator.size();
    for (; i < size && IsDigit(text[i]); ++i, ++digits) {
      if (digits < FastDigits) number.value = number.value * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
  }
  number.fractionDigits = digits - number.integerDigits;
  number.digitsText = text.substr(start, i - start);
  while (i < size && IsBlank(text[i])) ++i;
  if (i != size || digits == 0) return std::nullopt;
  return number;
}

namespace detail {

// 5^0 .. 5^19: the odd part of the powers of ten the fast path divides by.
inline constexpr std::array<std::uint64_t, FastDigits + 1> PowersOfFive = [] {
  std::array<std::uint64_t, FastDigits + 1> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 5;
  return powers;
}();

constexpr int BitLength64(std::uint64_t value) { return 64 - std::countl_zero(value); }

// At most 19 digits: the digits fit in 64 bits and the value is digits / 10^q with
// q <= 19, which is digits / 5^q * 2^-q. The division runs after a shift that leaves 66
// quotient bits: 64 for the significand, one to round on, one spare; the remainder breaks
// ties. 5^19 is below 2^45, so the shifted digits stay within 128 bits.
constexpr Extended DecimalToBinaryFast(const DecimalNumber& number, int bits) {
  const int q = static_cast<int>(number.fractionDigits);
  if (q == 0) return RoundToBits(number.negative, MakeUint128(number.value), 0, false, bits);
  if (number.value == 0) return {number.negative, 0, 0};
  const std::uint64_t power = PowersOfFive[static_cast<std::size_t>(q)];
  const int shift = 66 + BitLength64(power) - BitLength64(number.value);
  const WideQuotient division = DivideWide(ShiftLeft(MakeUint128(number.value), shift), power);
  return RoundToBits(number.negative, division.quotient, -shift - q, division.remainder != 0, bits);
}

// Significant digits the slow path keeps; any further non-zero digit is remembered only
// as "a little more". That loses nothing: every value it rounds lies above 10^-20, which
// is above 2^-67, so a halfway point between two neighbouring 64-bit values there is
// (2m + 1) * 2^k with 2m + 1 < 2^65 and k >= -131. Its decimal digits are those of
// (2m + 1) * 5^-k < 10^112, at most 112 of them. The kept digits therefore never pass
// such a point, and the dropped ones can only break a tie.
inline constexpr int MaxDigits = 128;

// Amounts from 10^39 on exceed single precision (about 3.4 * 10^38) however they round;
// amounts below 10^-20 convert to a zero count at every rate. Neither needs exact digits.
inline constexpr std::int64_t LargestLeadingExponent = 38;
inline constexpr std::int64_t SmallestLeadingExponent = -20;

constexpr BigInteger PowerOfFiveBig(int exponent) {
  BigInteger power(1);
  for (; exponent >= 13; exponent -= 13) power.MultiplyAdd(1220703125U, 0);  // 5^13
  for (; exponent > 0; --exponent) power.MultiplyAdd(5, 0);
  return power;
}

// Long digit strings: the same division as on the fast path, numerator over denominator,
// on big integers. Nothing when the value is 10^39 or more.
constexpr std::optional<Extended> DecimalToBinarySlow(const DecimalNumber& number, int bits) {
  // Find the first significant digit and the power of ten it stands for.
  std::int64_t position = 0;  // digits passed so far
  std::size_t i = 0;
  for (; i < number.digitsText.size(); ++i) {
    const char c = number.digitsText[i];
    if (c == '0') {
      ++position;
    } else if (IsDigit(c)) {
      break;
    }
  }
  if (i == number.digitsText.size()) return Extended{number.negative, 0, 0};
  const std::int64_t leadingExponent = number.integerDigits - 1 - position;
  if (leadingExponent > LargestLeadingExponent) return std::nullopt;
  if (leadingExponent < SmallestLeadingExponent) return Extended{number.negative, 0, 0};

  BigInteger numerator;
  int taken = 0;
  bool truncated = false;
  for (; i < number.digitsText.size(); ++i) {
    const char c = number.digitsText[i];
    if (!IsDigit(c)) continue;  // the separator
    if (taken < MaxDigits) {
      numerator.MultiplyAdd(10, static_cast<std::uint32_t>(c - '0'));
      ++taken;
    } else if (c != '0') {
      truncated = true;
    }
  }
  const auto exponent = static_cast<int>(leadingExponent - taken + 1);  // value = numerator * 10^exponent
  BigInteger denominator(1);
  int binaryExponent = 0;
  if (exponent >= 0) {
    for (int k = 0; k < exponent; ++k) numerator.MultiplyAdd(10, 0);  // below 10^39 < 2^130
  } else {
    denominator = PowerOfFiveBig(-exponent);  // 10^-q = 5^-q * 2^-q
    binaryExponent = exponent;
  }
  // Line the operands up so that the quotient has 66 or 67 bits, as on the fast path.
  const int shift = 66 + denominator.BitLength() - numerator.BitLength();
  if (shift >= 0) {
    numerator.ShiftLeft(shift);
  } else {
    denominator.ShiftLeft(-shift);
  }
  const BigQuotient division = DivideBig(numerator, denominator, 67);
  return RoundToBits(number.negative, division.quotient, binaryExponent - shift,
                     !division.remainderIsZero || truncated, bits);
}

}  // namespace detail

// The value of the number rounded to `bits` significant bits, ties to even; nothing when
// it is 10^39 or more. Amounts below 10^-20 come back as zero, which changes no result.
constexpr std::optional<Extended> DecimalToBinary(const DecimalNumber& number, int bits) {
  if (number.integerDigits + number.fractionDigits <= FastDigits)
    return detail::DecimalToBinaryFast(number, bits);
  return detail::DecimalToBinarySlow(number, bits);
}

}  // namespace kurswandler
