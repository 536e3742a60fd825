// The reading of the amounts that are not short, compiled on its own (see DecimalReader.h).
#include "DecimalReader.h"

namespace kurswandler {

std::optional<Extended> ReadLongAmount(const DecimalNumber& number, int bits) {
  return LongToBinary(number, bits);
}

}  // namespace kurswandler
