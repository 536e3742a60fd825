// Looking up the conversion rows (RateTable.h holds them).
#include <cstddef>

#include <kurswandler/ConversionTable.h>

#include "ConversionDetail.h"
#include "RateTable.h"

namespace kurswandler {
namespace {

constexpr char ToUpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr bool EqualsIgnoringAsciiCase(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (ToUpperAscii(text[i]) != upper[i]) return false;
  }
  return true;
}

}  // namespace

const std::array<ConversionRow, RowCount>& ConversionRows() noexcept { return Rows; }

const std::array<Extended, RowCount>& ConversionFactors() noexcept { return Factors; }

const ConversionRow* FindRow(int position) noexcept { return RowAt(position); }

const ConversionRow* FindRow(std::string_view currencyCode, Direction direction) noexcept {
  // Luxembourg's franc was pegged one to one to Belgium's, and the two share a row.
  if (EqualsIgnoringAsciiCase(currencyCode, "LUF")) currencyCode = "BEF";
  for (const ConversionRow& row : Rows) {
    if (row.direction == direction && EqualsIgnoringAsciiCase(currencyCode, row.currencyCode)) return &row;
  }
  return nullptr;
}

std::array<std::string_view, RowCount> ListTexts() noexcept {
  std::array<std::string_view, RowCount> texts;
  for (std::size_t i = 0; i < Rows.size(); ++i) texts[i] = Rows[i].listText;
  return texts;
}

}  // namespace kurswandler
