// The 22 conversion directions at the fixed euro rates, in the order the selector lists
// them: positions 0 to 10 convert a national currency to the euro, 11 to 21 the euro back
// to the same currencies in the same order.
//
// Thread safety: the table is immutable and built before main(); every function here may
// be called from any number of threads at once. None of them throws.
#pragma once

#include <kurswandler/Version.h>

#if defined(KURSWANDLER_CONVERSION_DECLARATIONS)
#include <array>
#include <string_view>

namespace kurswandler {

enum class Direction { ToEuro, FromEuro };

struct ConversionRow {
  int position;                   // 0..21, as FindRow(int) and ConvertAmount(int, ...) take it
  std::string_view listText;      // the selector's German entry
  Direction direction;            // to or from the euro
  std::string_view currencyCode;  // ISO 4217 code of the national currency; "BEF" for the
                                  // Belgian and Luxembourg franc, which share one rate
  std::string_view rate;          // national currency units per euro, as fixed (six digits)
  std::string_view unitText;      // the German name of the result's currency
};

inline constexpr int RowCount = 22;

// The row at a selection position, or nullptr outside 0..21 (-1 means nothing is selected).
[[nodiscard]] KURSWANDLER_CONVERSION_EXPORT const ConversionRow* FindRow(int position) noexcept;

// The row that converts the currency with this ISO 4217 code (ASCII letters in any case)
// in this direction; "LUF" finds the franc's shared row like "BEF". nullptr for any other
// code, "EUR" included.
[[nodiscard]] KURSWANDLER_CONVERSION_EXPORT const ConversionRow* FindRow(std::string_view currencyCode,
                                                                         Direction direction) noexcept;

// All rows, in position order.
[[nodiscard]] KURSWANDLER_CONVERSION_EXPORT const std::array<ConversionRow, RowCount>&
ConversionRows() noexcept;

// The selector's entries, in position order.
[[nodiscard]] KURSWANDLER_CONVERSION_EXPORT std::array<std::string_view, RowCount> ListTexts() noexcept;

}  // namespace kurswandler
#endif
