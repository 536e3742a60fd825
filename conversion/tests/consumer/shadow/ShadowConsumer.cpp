// A user's program with headers of its own under generic names that the library once put
// on the include path, on an -I after the library's, and with the library's namespace
// opened beside names of its own (IsDigit, BigInteger, Add): none of the library's names
// may get in the way, and the interface works as documented.
#include <cstdio>
#include <string>
#include <string_view>

#include <kurswandler/AmountConversion.h>
#include <kurswandler/StatutoryConversion.h>

#include "BigInteger.h"
#include "ConversionTable.h"
#include "DecimalReader.h"
#include "WideInteger.h"

#if !defined(USERS_OWN_BIG_INTEGER_H) || !defined(USERS_OWN_WIDE_INTEGER_H) || \
    !defined(USERS_OWN_DECIMAL_READER_H) || !defined(USERS_OWN_CONVERSION_TABLE_H)
#error "a header of the library stood in for one of the user's own"
#endif

using namespace kurswandler;

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int passed = 0;
int failed = 0;

void Check(bool condition, const char* what) {
  if (condition) {
    ++passed;
  } else {
    ++failed;
    std::printf("FAIL: %s\n", what);
  }
}

// The kind of the exception a conversion throws; nothing thrown counts as a failure.
bool Throws(std::string_view amount, std::string_view separator, ErrorKind kind) {
  try {
    (void)ConvertAmount(0, amount, separator);
  } catch (const Exception& e) {
    return e.kind() == kind && std::string_view(e.what()).find(' ') != std::string_view::npos;
  }
  return false;
}

}  // namespace

int main() {
  const BigInteger big{{1, 2, 3, 4}};
  const ConversionTable table{22};
  const Uint128 sum = Add(Uint128{0, ~0ULL}, Uint128{0, 1});
  Check(big.digits[3] == 4 && table.rows == 22 && sum.high == 1 && IsBlank(' ') && IsDigit('7'),
        "the user's own names");

  const ConversionRow* row = FindRow("DEM", Direction::ToEuro);
  Check(row != nullptr && row->position == 0 && row->currencyCode == "DEM", "FindRow(\"DEM\", ToEuro)");
  if (row != nullptr) {
    const ConversionResult result = ConvertAmount(*row, "99,99", ",");
    Check(result.numberText == "51,1241" && result.unitText == "Euro", "the text of 99,99 DM in euro");
    Check(result.value == Currency{511241}, "the value of 99,99 DM in euro");
  }
  Check(FindRow("LUF", Direction::FromEuro) == FindRow(12), "the Luxembourg franc's shared row");
  Check(FindRow("XYZ", Direction::ToEuro) == nullptr, "no row for an unknown code");
  Check(Throws("abc", ",", ErrorKind::UnreadableAmount), "an unreadable amount");
  Check(Throws("1" + std::string(40, '0'), ",", ErrorKind::AmountOutOfRange), "an amount out of range");
  Check(Throws("1", "", ErrorKind::UnusableSeparator), "an empty separator");
  const StatutoryResult statutory = ConvertStatutory("DEM", "FRF", "100", ",", {3, false});
  Check(statutory.numberText == "335,38" && statutory.value == MinorUnits{33538, 2},
        "100 DM in francs, statutory");
  Check(StatutoryDecimals("luf") == 0 && MinorUnitsToStr({-50, 2}, ",") == "-0,50", "the statutory decimals");
  // The project's version, which the build line gives.
  Check(std::string_view(KURSWANDLER_CONVERSION_VERSION_STRING) == KURSWANDLER_EXPECTED_VERSION &&
            KURSWANDLER_CONVERSION_VERSION_MAJOR == KURSWANDLER_EXPECTED_MAJOR &&
            KURSWANDLER_CONVERSION_VERSION >= KURSWANDLER_EXPECTED_MAJOR * 1000000,
        "the version macros");

  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
