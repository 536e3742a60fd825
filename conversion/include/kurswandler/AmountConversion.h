// Converts an amount text at a selection position into the result text, its value and its
// unit, to the last digit as the x87 extended arithmetic of the original program did.
//
// Thread safety: nothing here keeps state; every function may be called from any number
// of threads at once.
// What throws: ConvertAmount and CurrToStr throw Exception for an unusable separator,
// ConvertAmount also for an amount it cannot read or convert (see ErrorKind);
// TryConvertAmount returns those failures instead. The row overloads throw
// std::invalid_argument for a row that is not the table's, and every function that
// returns a string std::bad_alloc when memory runs out. Nothing else throws.
#pragma once

#include <kurswandler/Version.h>

#include "ConversionTable.h"

#if defined(KURSWANDLER_CONVERSION_DECLARATIONS)
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace kurswandler {

enum class ErrorKind {
  UnreadableAmount,   // not a number in the accepted syntax
  AmountOutOfRange,   // the amount, or its result, is too large to convert
  UnusableSeparator,  // see IsUsableSeparator
  // Only from the statutory conversion (StatutoryConversion.h):
  UnknownCurrency,                // a code that is none of the 13 currencies
  UnusableIntermediatePrecision,  // intermediate euro decimals outside 3..100
};

// Every failure of a conversion. The message is German, meant for the user as it is, and
// names the amount text as QuoteForMessage quotes it (shortened when long, controls
// escaped); kind() tells the failures apart for a caller that reacts to them or words its
// own message.
class KURSWANDLER_CONVERSION_EXPORT Exception : public std::runtime_error {
 public:
  Exception(ErrorKind kind, const std::string& message);
  Exception(const Exception&) noexcept = default;
  Exception& operator=(const Exception&) noexcept = default;
  ~Exception() override;

  [[nodiscard]] ErrorKind kind() const noexcept { return kind_; }

 private:
  ErrorKind kind_;
};

// A fixed-point money value: a count of ten-thousandths (511241 is 51.1241).
struct Currency {
  std::int64_t count = 0;

  friend constexpr bool operator==(Currency a, Currency b) noexcept { return a.count == b.count; }
};

struct ConversionResult {
  std::string numberText;  // value rendered with the caller's separator, as CurrToStr does
  std::string unitText;    // the row's unitText
  Currency value;
};

// A failed conversion as TryConvertAmount reports it: what the Exception would carry.
struct ConversionFailure {
  ErrorKind kind = ErrorKind::UnreadableAmount;
  std::string message;
};

// Whether a decimal separator can be told apart from the rest of an amount: false when it
// is empty, is not valid UTF-8, or holds a digit ('0' to '9', the only ones an amount
// has), a sign ('+', '-'), a blank (space, tab, and the no-break spaces U+00A0 and U+202F
// that locales group digits with), a line break (LF, VT, FF, CR, U+0085, U+2028, U+2029)
// or another control character (U+0000 to U+001F, U+007F to U+009F). It may be more
// than one byte.
[[nodiscard]] KURSWANDLER_CONVERSION_EXPORT bool IsUsableSeparator(std::string_view separator) noexcept;

// Converts at the row at `position`; nothing when no row exists there (-1, 22, ...), after
// the amount was read: an unreadable amount is reported even then. Texts in and out are
// UTF-8. Checks the separator before anything else.
[[nodiscard]] KURSWANDLER_CONVERSION_EXPORT std::optional<ConversionResult> ConvertAmount(
    int position, std::string_view amountText, std::string_view decimalSeparator);

// Converts at the table's row at row.position: `row` is one that FindRow or ConversionRows
// gave, or a copy of one. Throws std::invalid_argument for a position outside 0..21.
[[nodiscard]] KURSWANDLER_CONVERSION_EXPORT ConversionResult ConvertAmount(const ConversionRow& row,
                                                                           std::string_view amountText,
                                                                           std::string_view decimalSeparator);

// ConvertAmount(row, ...) for callers that expect many amounts to fail, a column from a
// file for one: the result, or the failure that ConvertAmount would throw as Exception,
// at the cost of a converted amount rather than of an exception. Throws only what
// ConvertAmount throws besides Exception.
[[nodiscard]] KURSWANDLER_CONVERSION_EXPORT std::variant<ConversionResult, ConversionFailure>
TryConvertAmount(const ConversionRow& row, std::string_view amountText, std::string_view decimalSeparator);

// `text` in single quotes, as the messages above name an amount or a separator, for a
// caller's own messages about its input: at most 40 characters and "..." after them; a
// control character (U+0000 to U+001F, U+007F to U+009F), a line or paragraph separator
// (U+2028, U+2029), a bidi control (U+202A to U+202E, U+2066 to U+2069) and the
// invisible byte-order mark U+FEFF as \xHH below U+0080 and \uHHHH above, a byte that
// is not UTF-8 as \xHH, and a backslash as two.
// 'a\x1b[8m' for an "a", an ESC and "[8m": nothing of the text can act on a terminal or
// reorder a line, and the result is valid UTF-8.
[[nodiscard]] KURSWANDLER_CONVERSION_EXPORT std::string QuoteForMessage(std::string_view text);

// Minus sign, integer digits, and the decimal separator with the fraction digits only
// when the fraction is not zero, without trailing zeros. No grouping, no exponent. Throws
// Exception (UnusableSeparator) for a separator that IsUsableSeparator refuses.
[[nodiscard]] KURSWANDLER_CONVERSION_EXPORT std::string CurrToStr(Currency value,
                                                                  std::string_view decimalSeparator);

}  // namespace kurswandler
#endif
