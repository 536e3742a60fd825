// Fuzzes ConvertAmount with any bytes at any position and with each kind of separator,
// and checks what every answer must satisfy, and the amount as read against the C library
// where it can. Input: position byte, separator byte, text.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <kurswandler/AmountConversion.h>

#include "../tests/Utf8Check.h"
#include "ConversionDetail.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// The number text: an optional minus, digits without a superfluous leading zero, and an
// optional separator with one to four digits, the last not zero.
bool IsNumberText(std::string_view text, std::string_view separator, bool& negative) {
  negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  const std::size_t point = text.find(separator);
  const std::string_view whole = text.substr(0, point);
  if (whole.empty() || (whole.size() > 1 && whole.front() == '0')) return false;
  for (char c : whole) {
    if (c < '0' || c > '9') return false;
  }
  if (point == std::string_view::npos) return !(negative && whole == "0");
  const std::string_view fraction = text.substr(point + separator.size());
  if (fraction.empty() || fraction.size() > 4 || fraction.back() == '0') return false;
  for (char c : fraction) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

#if LDBL_MANT_DIG == 64
// Where long double is the x87 format, the C library's reading of the same text, with the
// separator as a point, is the exact reference for every amount the conversion reads.
void CheckAgainstTheCLibrary(std::string_view text, std::string_view separator) {
  std::string dotted(text);
  if (const std::size_t at = dotted.find(separator); at != std::string::npos)
    dotted.replace(at, separator.size(), ".");
  const long double reference = std::strtold(dotted.c_str(), nullptr);
  // Amounts below 10^-20 read as zero (every count is zero there); one just below can round
  // to the extended value next to 10^-20, so the comparison keeps clear of that border.
  if (!(std::fabs(reference) > 1.000001e-20L && std::fabs(reference) < 1e39L)) return;
  int exponent = 0;
  const long double fraction = std::frexp(std::fabs(reference), &exponent);
  const kurswandler::Extended expected(reference < 0, static_cast<std::uint64_t>(std::ldexp(fraction, 64)),
                                       exponent - 64);
  Require(kurswandler::StrToFloat(text, separator) == expected);
}
#else
void CheckAgainstTheCLibrary(std::string_view, std::string_view) {}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int position = static_cast<int>(data[0] % 24) - 1;  // -1 .. 22
  static constexpr std::string_view separators[] = {",", ".", "\xD9\xAB"};
  const std::string_view separator = separators[data[1] % 3];
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

  try {
    const std::optional<kurswandler::ConversionResult> result =
        kurswandler::ConvertAmount(position, text, separator);
    CheckAgainstTheCLibrary(text, separator);
    const kurswandler::ConversionRow* row = kurswandler::FindRow(position);
    Require(result.has_value() == (row != nullptr));
    if (!result) return 0;
    Require(result->unitText == row->unitText);
    bool negative = false;
    Require(IsNumberText(result->numberText, separator, negative));
    // The result reads back as an amount, and the sign follows the amount's.
    Require(kurswandler::StrToFloat(result->numberText, separator).negative == negative);
    const kurswandler::Extended amount = kurswandler::StrToFloat(text, separator);
    Require(!negative || amount.negative);
    Require(negative || !amount.negative || result->numberText == "0");
  } catch (const kurswandler::Exception& e) {
    const std::string_view message = e.what();
    Require(kurswandler::IsValidUtf8(message));
    Require(kurswandler::HasNoControls(message));
    // 40 quoted characters of at most six bytes each (\u202e), and the words around them.
    Require(message.size() <= 320);
  }
  return 0;
}
