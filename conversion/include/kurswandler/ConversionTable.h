// The 22 conversion directions at the fixed euro rates, in the order the selector lists
// them. The factors are computed from the rate texts when the program is compiled.
#pragma once

#include <array>
#include <cassert>
#include <optional>
#include <string_view>

#include "DecimalReader.h"
#include "ExtendedNumber.h"
#include "WideInteger.h"

namespace kurswandler {

enum class Direction { ToEuro, FromEuro };

struct ConversionRow {
  std::string_view listText;
  Direction direction;
  std::string_view rate;  // national currency units per euro
  Extended factor;        // what the amount is multiplied by
  std::string_view unitText;
};

inline constexpr int RowCount = 22;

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

// The row at a selection position, or nullptr outside 0..21 (-1 means nothing is selected).
const ConversionRow* FindRow(int position);

const std::array<ConversionRow, RowCount>& ConversionRows();

// The selector's entries, in position order.
std::array<std::string_view, RowCount> ListTexts();

}  // namespace kurswandler
