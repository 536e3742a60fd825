// Converts one amount through the public header alone.
#include <cstdio>

#include <kurswandler/AmountConversion.h>

int main() {
  const auto result = kurswandler::ConvertAmount(0, "99,99", ",");
  const bool ok = result && result->numberText == "51,1241" && result->unitText == "Euro";
  std::printf("%s\n", ok ? "1 passed, 0 failed" : "0 passed, 1 failed");
  return ok ? 0 : 1;
}
