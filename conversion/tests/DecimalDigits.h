// Decimal digit strings as big integers for the tests' own oracles: independent of the
// integer code under test, and slow, which does not matter there.
#pragma once

#include <cstddef>
#include <cstdint>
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

// (2m + 1) * 2^(e - 1), halfway between the extended values m * 2^e and (m + 1) * 2^e,
// written out exactly: a value that no binary format of 64 bits holds.
inline std::string HalfwayText(std::uint64_t m, int e) {
  std::string digits = std::to_string(m);
  digits = MultiplyDigits(digits, 2);
  digits.back() = static_cast<char>(digits.back() + 1);  // 2m ends in an even digit
  if (e - 1 >= 0) {
    for (int k = 0; k < e - 1; ++k) digits = MultiplyDigits(digits, 2);
    return digits;
  }
  const auto fractionDigits = static_cast<std::size_t>(1 - e);  // 2^-q = 5^q / 10^q
  for (std::size_t k = 0; k < fractionDigits; ++k) digits = MultiplyDigits(digits, 5);
  if (digits.size() <= fractionDigits) digits.insert(0, fractionDigits - digits.size() + 1, '0');
  const std::size_t point = digits.size() - fractionDigits;
  return digits.substr(0, point) + "," + digits.substr(point);
}

// Keeps the first `count` significant digits of a text and drops the rest: a value just
// below it (or the same, if the dropped digits were zeros).
inline std::string KeepSignificantDigits(const std::string& text, std::size_t count) {
  std::string kept;
  std::size_t significant = 0;
  for (const char c : text) {
    if (c == ',') {
      kept += c;
      continue;
    }
    if (significant >= count) {
      if (kept.find(',') == std::string::npos) kept += '0';  // keeps the integer part's size
      continue;
    }
    if (c != '0' || significant > 0) ++significant;
    kept += c;
  }
  return kept;
}

}  // namespace kurswandler
