// Fuzzes ConvertStatutory with any bytes between any two codes, at any intermediate
// precision, and checks what every answer must satisfy: the result has all the target's
// decimals and rounds to itself, and zeros after the last digit change nothing (they send
// a short amount down the exact path). Input: from, to, precision, options byte, text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <kurswandler/StatutoryConversion.h>

#include "../tests/Utf8Check.h"

namespace {

constexpr std::string_view Codes[] = {"EUR", "DEM", "BEF", "LUF", "FRF", "ESP", "IEP",
                                      "ITL", "NLG", "ATS", "PTE", "FIM", "GRD", "XYZ"};
constexpr std::string_view Separators[] = {",", ".", "\xD9\xAB"};

void Require(bool condition) {
  if (!condition) std::abort();
}

// An optional minus, at least one integer digit without a superfluous leading zero, and
// exactly `decimals` fraction digits after the separator.
bool IsNumberText(std::string_view text, std::string_view separator, int decimals) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  const std::size_t point = decimals == 0 ? text.size() : text.find(separator);
  if (point == std::string_view::npos || point == 0 || (point > 1 && text.front() == '0')) return false;
  std::string digits(text.substr(0, point));
  if (decimals > 0) {
    const std::string_view fraction = text.substr(point + separator.size());
    if (fraction.size() != static_cast<std::size_t>(decimals)) return false;
    digits += fraction;
  }
  return digits.find_first_not_of("0123456789") == std::string::npos;
}

void CheckMessage(const kurswandler::Exception& e) {
  const std::string_view message = e.what();
  Require(kurswandler::IsValidUtf8(message));
  Require(kurswandler::HasNoControls(message));
  Require(message.size() <= 400);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::string_view from = Codes[data[0] % std::size(Codes)];
  const std::string_view to = Codes[data[1] % std::size(Codes)];
  kurswandler::StatutoryOptions options;
  if (data[2] != 0) options.intermediateDecimals = data[2] % 104;  // 0 to 103: refusals on both sides
  options.subunitDecimals = (data[3] & 1U) != 0;
  const std::string_view separator = Separators[(data[3] >> 1) % std::size(Separators)];
  const std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);

  std::optional<kurswandler::StatutoryResult> result;
  try {
    result = kurswandler::ConvertStatutory(from, to, text, separator, options);
  } catch (const kurswandler::Exception& e) {
    CheckMessage(e);
  }
  // Zeros behind the last fraction digit: the same answer, a result or a refusal.
  if (text.find(separator) != std::string_view::npos && !text.empty() && text.back() >= '0' &&
      text.back() <= '9') {
    const std::string padded = std::string(text) + std::string(30, '0');
    std::optional<kurswandler::MinorUnits> paddedValue;
    try {
      paddedValue = kurswandler::ConvertStatutory(from, to, padded, separator, options).value;
    } catch (const kurswandler::Exception&) {
    }
    Require(result ? paddedValue == result->value : !paddedValue);
  }
  if (!result) return 0;
  const int decimals = *kurswandler::StatutoryDecimals(to, options.subunitDecimals);
  Require(result->value.decimals == decimals);
  Require(IsNumberText(result->numberText, separator, decimals));
  Require(result->numberText == kurswandler::MinorUnitsToStr(result->value, separator));
  // A statutory result is already rounded: converting it to its own currency keeps it.
  Require(kurswandler::ConvertStatutory(to, to, result->numberText, separator, options).value ==
          result->value);
  return 0;
}
