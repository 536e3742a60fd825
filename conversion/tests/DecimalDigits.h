// Decimal digit strings as big integers for the tests' own oracles: independent of the
// integer code under test, and slow, which does not matter there.
#pragma once

#include <string>

namespace kurswandler {

// digits * factor + addend, for a factor and addend below 10^8.
inline std::string MultiplyDigits(std::string digits, unsigned factor, unsigned addend = 0) {
  unsigned long long carry = addend;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    const unsigned long long value = static_cast<unsigned long long>(*it - '0') * factor + carry;
    *it = static_cast<char>('0' + value % 10);
    carry = value / 10;
  }
  for (; carry != 0; carry /= 10) digits.insert(digits.begin(), static_cast<char>('0' + carry % 10));
  return digits;
}

}  // namespace kurswandler
