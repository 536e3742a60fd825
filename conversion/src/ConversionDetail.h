// What the library's sources and tests share beyond the public interface: how the factors
// the rows multiply by are computed from the rate texts when the library is compiled
// (RateTable.h holds them), and the reading of an amount into extended precision.
#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <optional>
#include <string_view>

#include <kurswandler/AmountConversion.h>
#include <kurswandler/ConversionTable.h>

#include "DecimalReader.h"
#include "ExtendedNumber.h"
#include "WideInteger.h"

namespace kurswandler {

// The rate as a compiler would hold the literal: the nearest double.
constexpr Extended RateAsDouble(std::string_view rate) {
  const std::optional<DecimalNumber> number = ScanDecimal(rate, ".");
  assert(number.has_value());
  const std::optional<Extended> value = DecimalToBinary(*number, DoubleBits);
  assert(value.has_value());
  return *value;
}

// 1 / value, rounded once to extended. The quotient 2^(65 + L) / significand has 66 bits
// for an L-bit significand, one more than rounding needs, and the remainder breaks ties.
constexpr Extended ReciprocalToExtended(const Extended& value) {
  const int length = 64 - std::countl_zero(value.significand);
  assert(length >= 1 && length <= 62);
  const int shift = 65 + length;
  const WideQuotient division = DivideWide(ShiftLeft(MakeUint128(1), shift), value.significand);
  return RoundToBits(value.negative, division.quotient, -shift - value.exponent, division.remainder != 0,
                     ExtendedBits);
}

// Conversions to the euro multiply by the reciprocal of the double rate, held in extended;
// conversions from the euro multiply by the double rate itself.
constexpr Extended FactorFor(Direction direction, std::string_view rate) {
  const Extended rateDouble = RateAsDouble(rate);
  return direction == Direction::ToEuro ? ReciprocalToExtended(rateDouble) : rateDouble;
}

// What the row at each position multiplies the amount by.
const std::array<Extended, RowCount>& ConversionFactors() noexcept;

// The amount text's value rounded to extended precision (64-bit significand, ties to
// even). Throws Exception when the text is not a number or is 10^39 or more; amounts
// below 10^-20, which convert to zero at every rate, read as zero.
Extended StrToFloat(std::string_view text, std::string_view decimalSeparator);

}  // namespace kurswandler
