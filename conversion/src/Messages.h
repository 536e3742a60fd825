// The library's messages: what went wrong in a conversion, worded once for every way a
// caller is told (an exception or a failure returned), with the text it names quoted safely.
#pragma once

#include <string_view>

#include <kurswandler/AmountConversion.h>

namespace kurswandler {

// A failed step of a conversion, before it is worded.
enum class Fault : unsigned char {
  None,
  UnreadableAmount,
  AmountTooLarge,
  ResultTooLarge,
  UnusableSeparator,
  UnknownCurrency,  // `text` is the code
};

// The failure's kind and German message; `text` is the amount, or the separator for
// UnusableSeparator. Not for Fault::None.
ConversionFailure Describe(Fault fault, std::string_view text);

[[noreturn]] void Throw(Fault fault, std::string_view text);

}  // namespace kurswandler
