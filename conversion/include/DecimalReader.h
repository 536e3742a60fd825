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

// Significant digits kept from the text; any further non-zero digit is remembered only as
// "a little more". That loses nothing: every value the reader rounds lies above 10^-20,
// which is above 2^-67, so a halfway point between two neighbouring 64-bit values there
// is (2m + 1) * 2^k with 2m + 1 < 2^65 and k >= -131. Its decimal digits are those of
// (2m + 1) * 5^-k < 10^112, at most 112 of them. The kept digits therefore never pass
// such a point, and the dropped ones can only break a tie.
inline constexpr int MaxDigits = 128;

// Amounts from 10^39 on exceed single precision (about 3.4 * 10^38) however they round;
// amounts below 10^-20 convert to a zero count at every rate. Neither needs exact digits.
inline constexpr int LargestLeadingExponent = 38;
inline constexpr int SmallestLeadingExponent = -20;

struct DecimalNumber {
  bool negative = false;
  std::array<std::uint8_t, MaxDigits> digits{};  // from the first non-zero digit on
  int digitCount = 0;                            // 0 for the number zero
  bool truncated = false;                        // a non-zero digit beyond MaxDigits
  std::int64_t leadingExponent = 0;              // digits[0] stands for digits[0] * 10^this
};

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Accepts blanks around an optional sign and a run of digits with at most one decimal
// separator anywhere in it ("5," and ",5" too), and nothing else. No exponents and no
// group separators: "1.000,50" must not read as 1000.5 or as 1.
constexpr std::optional<DecimalNumber> ScanDecimal(std::string_view text, std::string_view separator) {
  DecimalNumber number;
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    number.negative = text[i] == '-';
    ++i;
  }
  std::int64_t integerDigits = 0;
  std::int64_t fractionDigits = 0;
  std::int64_t leadIndex = -1;  // index of the first non-zero digit within its part
  bool leadInFraction = false;
  bool sawSeparator = false;
  while (i < text.size()) {
    const char c = text[i];
    if (IsDigit(c)) {
      const auto digit = static_cast<std::uint8_t>(c - '0');
      std::int64_t& partCount = sawSeparator ? fractionDigits : integerDigits;
      if (leadIndex < 0 && digit != 0) {
        leadIndex = partCount;
        leadInFraction = sawSeparator;
      }
      if (leadIndex >= 0) {
        if (number.digitCount < MaxDigits) {
          number.digits[static_cast<std::size_t>(number.digitCount++)] = digit;
        } else if (digit != 0) {
          number.truncated = true;
        }
      }
      ++partCount;
      ++i;
    } else if (!sawSeparator && !separator.empty() && text.substr(i, separator.size()) == separator) {
      sawSeparator = true;
      i += separator.size();
    } else {
      break;
    }
  }
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i != text.size() || integerDigits + fractionDigits == 0) return std::nullopt;

  if (leadIndex >= 0) {
    number.leadingExponent = leadInFraction ? -(leadIndex + 1) : integerDigits - 1 - leadIndex;
  }
  // Trailing zeros say nothing about the value; dropping them keeps ordinary amounts such
  // as "100,00" on the fast path.
  while (number.digitCount > 0 && number.digits[static_cast<std::size_t>(number.digitCount - 1)] == 0) {
    --number.digitCount;
  }
  return number;
}

namespace detail {

constexpr std::uint64_t PowerOfFive(int exponent) {
  std::uint64_t power = 1;
  for (int i = 0; i < exponent; ++i) power *= 5;
  return power;
}

constexpr int BitLength64(std::uint64_t value) { return 64 - std::countl_zero(value); }

// Ordinary amounts: at most 19 digits and a modest exponent, so the digits fit in 64
// bits and the exact value is a 128-bit product or quotient. Returns nothing where the
// number needs the slow path.
constexpr std::optional<Extended> DecimalToBinaryFast(const DecimalNumber& number, int bits) {
  if (number.truncated || number.digitCount > 19) return std::nullopt;
  std::uint64_t digits = 0;
  for (int i = 0; i < number.digitCount; ++i) digits = digits * 10 + number.digits[static_cast<std::size_t>(i)];
  const std::int64_t exponent = number.leadingExponent - number.digitCount + 1;  // value = digits * 10^exponent
  if (exponent >= 0 && exponent <= 27) {
    // 10^e = 5^e * 2^e, and 5^27 * 10^19 is below 2^128: the product is exact.
    const int e = static_cast<int>(exponent);
    return RoundToBits(number.negative, MultiplyFull(digits, PowerOfFive(e)), e, false, bits);
  }
  if (exponent < 0 && exponent >= -26) {
    // Divide by 5^q after a shift that leaves at least 66 quotient bits: 64 for the
    // significand, one to round on, one spare; the remainder breaks ties. With 5^26 below
    // 2^61 the shifted digits stay within 128 bits.
    const int q = static_cast<int>(-exponent);
    const std::uint64_t power = PowerOfFive(q);
    const int shift = 66 + BitLength64(power) - BitLength64(digits);
    const WideQuotient division = DivideWide(ShiftLeft(MakeUint128(digits), shift), power);
    return RoundToBits(number.negative, division.quotient, -shift - q, division.remainder != 0, bits);
  }
  return std::nullopt;
}

constexpr BigInteger PowerOfFiveBig(int exponent) {
  BigInteger power(1);
  for (; exponent >= 13; exponent -= 13) power.MultiplyAdd(1220703125U, 0);  // 5^13
  for (; exponent > 0; --exponent) power.MultiplyAdd(5, 0);
  return power;
}

// Everything else: the same division on big integers, numerator over denominator. The
// dropped digits of a truncated text act like a non-zero remainder.
constexpr Extended DecimalToBinarySlow(const DecimalNumber& number, int bits) {
  BigInteger numerator;
  for (int i = 0; i < number.digitCount; ++i) numerator.MultiplyAdd(10, number.digits[static_cast<std::size_t>(i)]);
  const auto exponent = static_cast<int>(number.leadingExponent - number.digitCount + 1);
  BigInteger denominator(1);
  int binaryExponent = 0;
  if (exponent >= 0) {
    for (int i = 0; i < exponent; ++i) numerator.MultiplyAdd(10, 0);  // below 10^39 < 2^130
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
                     !division.remainderIsZero || number.truncated, bits);
}

}  // namespace detail

// The value of the text rounded to `bits` significant bits, ties to even; nothing when it
// is 10^39 or more. Amounts below 10^-20 come back as zero (see SmallestLeadingExponent).
constexpr std::optional<Extended> DecimalToBinary(const DecimalNumber& number, int bits) {
  if (number.digitCount == 0) return Extended{number.negative, 0, 0};
  if (number.leadingExponent > LargestLeadingExponent) return std::nullopt;
  if (number.leadingExponent < SmallestLeadingExponent) return Extended{number.negative, 0, 0};
  if (const std::optional<Extended> fast = detail::DecimalToBinaryFast(number, bits)) return fast;
  return detail::DecimalToBinarySlow(number, bits);
}

}  // namespace kurswandler
