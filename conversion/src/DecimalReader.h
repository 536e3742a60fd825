// Reads a decimal amount text and rounds its exact value, correctly, to a binary format
// of a given width. Linear in the length of the text, whatever the text holds.
//
// The way through, one header each: DecimalSyntax.h lexes the text; short amounts go
// straight to FastPath.h; the others through SignificantDigits.h to the fast path, the
// wide one (WidePath.h) and, where its error bound does not decide, the exact one
// (ExactPath.h).
#pragma once

#include <cassert>
#include <optional>

#include "DecimalSyntax.h"
#include "ExactPath.h"
#include "ExtendedNumber.h"
#include "FastPath.h"
#include "SignificantDigits.h"
#include "WidePath.h"

namespace kurswandler {

// Most amounts: at most 19 digits, and a first significant one not below 10^-20. The
// lexer's value then holds all digits, and the fast path takes them as they are.
constexpr bool IsShort(const DecimalNumber& number) {
  return number.integerDigits + number.fractionDigits <= FastDigits &&
         number.fractionDigits <= -SmallestLeadingExponent;
}

// The amounts that are not short: their significant digits, then the fast path where
// they fit it, else the wide one and, where its error bound does not decide, the exact one.
constexpr std::optional<Extended> LongToBinary(const DecimalNumber& number, int bits) {
  const SignificantDigits digits = FindSignificantDigits(number);
  if (digits.Count() == 0 || digits.leadingExponent < SmallestLeadingExponent)
    return Extended{number.negative, 0, 0};
  if (digits.leadingExponent > LargestLeadingExponent) return std::nullopt;
  if (digits.Count() <= FastDigits && -digits.exponent <= FastFractionDigits) {
    return DecimalToBinaryFast(number.negative, digits.Value(0, static_cast<std::size_t>(digits.Count())),
                               static_cast<int>(-digits.exponent), bits);
  }
  Halfway halfway;
  const Extended wide = DecimalToBinaryWide(number.negative, digits, bits, halfway);
  if (!wide.IsZero()) return wide;
  return DecimalToBinaryExact(number.negative, digits, halfway, bits);
}

// A short number's value, by the fast path.
constexpr std::optional<Extended> ShortToBinary(const DecimalNumber& number, int bits) {
  assert(IsShort(number));
  if (number.value == 0) return Extended{number.negative, 0, 0};
  return DecimalToBinaryFast(number.negative, number.value, static_cast<int>(number.fractionDigits), bits);
}

// The same read to extended precision and then held in single precision.
constexpr Extended ShortToSingle(const DecimalNumber& number) {
  assert(IsShort(number));
  if (number.value == 0) return Extended{number.negative, 0, 0};
  return DecimalToSingleFast(number.negative, number.value, static_cast<int>(number.fractionDigits));
}

// The value of the number rounded to `bits` significant bits, ties to even; nothing when
// it is 10^39 or more. Amounts below 10^-20 come back as zero, which changes no result.
// Every path computes the same correctly rounded value: the fast one exactly, the wide
// one where its error bound decides, the exact comparison for any number of digits.
constexpr std::optional<Extended> DecimalToBinary(const DecimalNumber& number, int bits) {
  return IsShort(number) ? ShortToBinary(number, bits) : LongToBinary(number, bits);
}

}  // namespace kurswandler
