// Converts one amount with each arithmetic through the public headers alone.
#include <cstdio>

#include <kurswandler/AmountConversion.h>
#include <kurswandler/StatutoryConversion.h>

int main() {
  const auto result = kurswandler::ConvertAmount(0, "99,99", ",");
  const bool ok = result && result->numberText == "51,1241" && result->unitText == "Euro" &&
                  kurswandler::ConvertStatutory("DEM", "EUR", "0,44", ",").numberText == "0,22";
  std::printf("%s\n", ok ? "1 passed, 0 failed" : "0 passed, 1 failed");
  return ok ? 0 : 1;
}
