// Fuzzes the reading of a spreadsheet cell under the number formats of de_DE, de_CH,
// fr_FR, en_US and C, from each currency, and checks what every reading must satisfy:
// the amount is the cell with characters taken out, never a digit, and none put in or
// moved. Input: format byte, currency byte, cell.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include <kurswandler/AmountConversion.h>

#include "SpreadsheetCell.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

struct Format {
  std::string_view decimal;
  std::string_view group;
};

constexpr Format Formats[] = {{",", "."}, {".", "\xE2\x80\x99"},   {",", "\xE2\x80\xAF"}, {".", ","},
                              {".", ""},  {"\xD9\xAB", "\xD9\xAC"}};
constexpr std::string_view Codes[] = {"EUR", "DEM", "LUF", "FRF", "ESP", "IEP",
                                      "ITL", "NLG", "ATS", "PTE", "FIM", "GRD"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `amount` is `cell` with characters taken out, none of them a digit.
bool TakesOutNoDigit(std::string_view cell, std::string_view amount) {
  std::size_t at = 0;
  for (const char c : cell) {
    if (at < amount.size() && c == amount[at]) {
      ++at;
    } else if (IsDigit(c)) {
      return false;
    }
  }
  return at == amount.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const Format& format = Formats[data[0] % std::size(Formats)];
  const std::string_view code = Codes[data[1] % std::size(Codes)];
  const std::string_view cell(reinterpret_cast<const char*>(data + 2), size - 2);
  kurswandler::cli::SpreadsheetCellReader reader(code, format.decimal, format.group);
  const kurswandler::cli::CellAmount read = reader.Read(cell);
  if (!read.foreignUnit.empty()) {
    Require(read.cell.find(read.foreignUnit) != std::string_view::npos);
    Require(cell.find(read.cell) != std::string_view::npos);
    return 0;
  }
  Require(TakesOutNoDigit(cell, read.amount));
  // Whatever it reads, the conversion takes it as any other text.
  const auto outcome = kurswandler::TryConvertAmount(*kurswandler::FindRow(0), read.amount, format.decimal);
  if (const auto* failure = std::get_if<kurswandler::ConversionFailure>(&outcome))
    Require(!failure->message.empty());
  return 0;
}
