// The conversion that the euro regulations prescribe, beside the old program's arithmetic:
// the exact decimal amount divided or multiplied by the six-digit rate, rounded half away
// from zero to the target's smallest unit in use, national to national through the euro.
//
// Thread safety: nothing here keeps state; every function may be called from any number
// of threads at once.
// What throws: ConvertStatutory and MinorUnitsToStr throw Exception (see ErrorKind),
// MinorUnitsToStr std::invalid_argument for decimals outside 0..18, and both std::bad_alloc
// when memory runs out. Nothing else throws.
#pragma once

#include <kurswandler/Version.h>

#include "AmountConversion.h"

#if defined(KURSWANDLER_CONVERSION_DECLARATIONS)
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kurswandler {

// An exact amount of money: `count` units of 10^-decimals (97792 with 2 decimals is 977.92).
struct MinorUnits {
  std::int64_t count = 0;
  int decimals = 0;

  friend constexpr bool operator==(MinorUnits a, MinorUnits b) noexcept {
    return a.count == b.count && a.decimals == b.decimals;
  }
};

struct StatutoryResult {
  std::string numberText;  // value rendered with the caller's separator, every decimal shown
  MinorUnits value;
};

// The euro amount of a conversion between two national currencies may be rounded to not
// less than three decimals before it is converted on; unrounded unless asked.
inline constexpr int SmallestIntermediateDecimals = 3;
inline constexpr int LargestIntermediateDecimals = 100;

struct StatutoryOptions {
  // Decimals the euro amount between two national currencies is rounded to; nothing keeps
  // it exact. Has no effect where the euro is one side of the pair or both codes are one.
  std::optional<int> intermediateDecimals;
  // Two decimals, the sub-unit, for PTE, GRD, BEF, LUF and ESP, which by default are
  // rounded to the unit (see StatutoryDecimals).
  bool subunitDecimals = false;
};

// The decimals a result in this currency is rounded to: EUR 2; DEM, FRF, IEP, NLG, ATS,
// FIM 2; ITL, ESP, BEF, LUF, PTE, GRD 0, and with `subunitDecimals` 2 for all of those but
// ITL. Nothing for a code that is none of these 13 (ASCII letters in any case).
[[nodiscard]] KURSWANDLER_CONVERSION_EXPORT std::optional<int> StatutoryDecimals(
    std::string_view currencyCode, bool subunitDecimals = false) noexcept;

// Converts the amount, read as an exact decimal in the syntax that ConvertAmount takes,
// from one of the 13 currencies to another (the same code twice only rounds). Throws
// Exception for an unusable separator (checked first), an unknown code
// (UnknownCurrency), intermediate decimals outside 3..100 (UnusableIntermediatePrecision),
// an unreadable amount, and a result whose count does not fit 64 bits (AmountOutOfRange).
[[nodiscard]] KURSWANDLER_CONVERSION_EXPORT StatutoryResult
ConvertStatutory(std::string_view fromCode, std::string_view toCode, std::string_view amountText,
                 std::string_view decimalSeparator, const StatutoryOptions& options = {});

// Minus sign (not for zero), integer digits, and with decimals the separator and exactly
// that many digits ("-0,50", "96814"). Throws Exception (UnusableSeparator) for a separator
// that IsUsableSeparator refuses; decimals outside 0..18 are a std::invalid_argument.
[[nodiscard]] KURSWANDLER_CONVERSION_EXPORT std::string MinorUnitsToStr(MinorUnits value,
                                                                        std::string_view decimalSeparator);

}  // namespace kurswandler
#endif
