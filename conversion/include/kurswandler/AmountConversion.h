// Converts an amount text at a selection position into the result text and its unit, to
// the last digit as the x87 extended arithmetic of the original program did.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ConversionTable.h"
#include "ExtendedNumber.h"

namespace kurswandler {

// Every failure of a conversion: an unreadable amount, or one out of range. The message
// is German and names the amount text (shortened when long).
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A fixed-point money value: a count of ten-thousandths.
struct Currency {
  std::int64_t count = 0;
};

struct ConversionResult {
  std::string numberText;
  std::string unitText;
};

// The amount text's value rounded to extended precision (64-bit significand, ties to
// even). Throws Exception when the text is not a number or is 10^39 or more; amounts
// below 10^-20, which convert to zero at every rate, read as zero.
Extended StrToFloat(std::string_view text, std::string_view decimalSeparator);

// Minus sign, integer digits, and the decimal separator with the fraction digits only
// when the fraction is not zero, without trailing zeros. No grouping, no exponent.
std::string CurrToStr(Currency value, std::string_view decimalSeparator);

// Nothing when no row exists at `position` (after the amount was read: an unreadable
// amount is reported even then). Texts in and out are UTF-8; the separator may be more
// than one byte.
std::optional<ConversionResult> ConvertAmount(int position, std::string_view amountText,
                                              std::string_view decimalSeparator);

}  // namespace kurswandler
