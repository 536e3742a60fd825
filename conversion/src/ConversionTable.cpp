// The conversion rows. The rates are the irrevocably fixed euro conversion rates, six
// significant digits each; the Belgian and the Luxembourg franc share one.
#include <cstddef>

#include <kurswandler/ConversionTable.h>

#include "ConversionDetail.h"

namespace kurswandler {
namespace {

constexpr Direction To = Direction::ToEuro;
constexpr Direction From = Direction::FromEuro;

constexpr std::array<ConversionRow, RowCount> Rows = {{
    {0, "Umrechnung von DM zu Euro", To, "DEM", "1.95583", "Euro"},
    {1, "Umrechnung von Belgische/Luxemburgische Franken zu Euro", To, "BEF", "40.3399", "Euro"},
    {2, "Umrechnung von Franzoesische Franken zu Euro", To, "FRF", "6.55957", "Euro"},
    {3, "Umrechnung von Peseten zu Euro", To, "ESP", "166.386", "Euro"},
    {4, "Umrechnung von Irische Pfund zu Euro", To, "IEP", "0.787564", "Euro"},
    {5, "Umrechnung von Lire zu Euro", To, "ITL", "1936.27", "Euro"},
    {6, "Umrechnung von Gulden zu Euro", To, "NLG", "2.20371", "Euro"},
    {7, "Umrechnung von Schilling zu Euro", To, "ATS", "13.7603", "Euro"},
    {8, "Umrechnung von Escudos zu Euro", To, "PTE", "200.482", "Euro"},
    {9, "Umrechnung von Finnmark zu Euro", To, "FIM", "5.94573", "Euro"},
    {10, "Umrechnung von Drachmen zu Euro", To, "GRD", "340.75", "Euro"},
    {11, "Umrechnung von Euro zu DM", From, "DEM", "1.95583", "DM"},
    {12, "Umrechnung von Euro zu Belgische/Luxemburgische Franken", From, "BEF", "40.3399",
     "Belgische Franken und Luxemburgische Franken"},
    {13, "Umrechnung von Euro zu Franzoesische Franken", From, "FRF", "6.55957", "Franzoesische Franken"},
    {14, "Umrechnung von Euro zu Peseten", From, "ESP", "166.386", "Spanische Peseten"},
    {15, "Umrechnung von Euro zu Irische Pfund", From, "IEP", "0.787564", "Irische Pfund"},
    {16, "Umrechnung von Euro zu Lire", From, "ITL", "1936.27", "Italienische Lire"},
    {17, "Umrechnung von Euro zu Gulden", From, "NLG", "2.20371", "Niederlaendische Gulden"},
    {18, "Umrechnung von Euro zu Schilling", From, "ATS", "13.7603", "Oesterreichische Schilling"},
    {19, "Umrechnung von Euro zu Escudos", From, "PTE", "200.482", "Portugiesische Escudos"},
    {20, "Umrechnung von Euro zu Finnmark", From, "FIM", "5.94573", "Finnmark"},
    {21, "Umrechnung von Euro zu Drachmen", From, "GRD", "340.75", "Griechische Drachmen"},
}};

constexpr bool PositionsAreIndices() {
  for (std::size_t i = 0; i < Rows.size(); ++i) {
    if (Rows[i].position != static_cast<int>(i)) return false;
  }
  return true;
}
static_assert(PositionsAreIndices());

// Computed once, here, when the library is compiled.
constexpr std::array<Extended, RowCount> Factors = [] {
  std::array<Extended, RowCount> factors{};
  for (std::size_t i = 0; i < Rows.size(); ++i) factors[i] = FactorFor(Rows[i].direction, Rows[i].rate);
  return factors;
}();

// 340.75 = 1363 / 4 is exact in every format, so its factor is the rate itself.
static_assert(Factors[21] == Extended{false, 1363ULL << 42, -44});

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

const ConversionRow* FindRow(int position) noexcept {
  if (position < 0 || position >= RowCount) return nullptr;
  return &Rows[static_cast<std::size_t>(position)];
}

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
