// The number text of a count of ten-thousandths as CurrToStr writes it: the sign, the
// integer digits, and only where the fraction is not zero the separator and the fraction
// without trailing zeros.
#pragma once

#include <string>
#include <string_view>

#include <kurswandler/AmountConversion.h>

namespace kurswandler {

// Appends the text of `value` to `text`.
void AppendNumberText(std::string& text, Currency value, std::string_view decimalSeparator);

}  // namespace kurswandler
