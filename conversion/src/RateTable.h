// The conversion rows, and what the arithmetic derives from each while the library is
// compiled: the factor it multiplies by and its unit text in a block. The rates are the
// irrevocably fixed euro conversion rates, six significant digits each; the Belgian and
// the Luxembourg franc share one.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include <kurswandler/ConversionTable.h>

#include "ConversionDetail.h"
#include "NumberText.h"

namespace kurswandler {

inline constexpr std::array<ConversionRow, RowCount> Rows = [] {
  constexpr Direction To = Direction::ToEuro;
  constexpr Direction From = Direction::FromEuro;
  return std::array<ConversionRow, RowCount>{{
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
}();

constexpr bool PositionsAreIndices() {
  for (std::size_t i = 0; i < Rows.size(); ++i) {
    if (Rows[i].position != static_cast<int>(i)) return false;
  }
  return true;
}
static_assert(PositionsAreIndices());

// What each row multiplies the amount by.
inline constexpr std::array<Extended, RowCount> Factors = [] {
  std::array<Extended, RowCount> factors{};
  for (std::size_t i = 0; i < Rows.size(); ++i) factors[i] = FactorFor(Rows[i].direction, Rows[i].rate);
  return factors;
}();

// Each row's unit text at the start of a block, zeros after it, where it is up to
// BlockText bytes long (see SetText).
inline constexpr std::array<TextBlock, RowCount> UnitBlocks = [] {
  std::array<TextBlock, RowCount> blocks{};
  for (std::size_t i = 0; i < Rows.size(); ++i) {
    const std::string_view text = Rows[i].unitText;
    if (text.size() <= BlockText) text.copy(blocks[i].data(), text.size());
  }
  return blocks;
}();

// 340.75 = 1363 / 4 is exact in every format, so its factor is the rate itself.
static_assert(Factors[21] == Extended{false, 1363ULL << 42, -44});

// The row at a selection position, or nullptr outside 0..21.
constexpr const ConversionRow* RowAt(int position) {
  if (position < 0 || position >= RowCount) return nullptr;
  return &Rows[static_cast<std::size_t>(position)];
}

}  // namespace kurswandler
