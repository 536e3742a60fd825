// The conversion's arithmetic carried out by the x87 hardware itself: the independent
// reference that the differential tests and the sweep over every single amount hold
// ConvertAmount to. Meaningful only where long double is the x87 format.
#pragma once

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <kurswandler/ConversionTable.h>

namespace kurswandler::x87 {

inline constexpr bool Available = std::numeric_limits<long double>::digits == 64;

// The factor as plain x87 code forms it: the rate literal read as a double, and for
// conversions to the euro its reciprocal divided out in extended precision.
inline long double FactorOf(int position) {
  const ConversionRow* row = FindRow(position);
  const volatile double rate = std::strtod(std::string(row->rate).c_str(), nullptr);
  return row->direction == Direction::ToEuro ? 1.0L / static_cast<long double>(rate)
                                             : static_cast<long double>(rate);
}

// The steps from the single amount on; nothing when the count does not fit. Every store
// goes through a volatile of the declared type, so no excess precision survives between
// the steps (on i686 even float and double arithmetic runs in x87 registers).
inline std::optional<std::int64_t> CountFromSingle(float amount, long double factor) {
  if (std::isinf(amount)) return std::nullopt;
  const volatile long double extendedProduct = static_cast<long double>(amount) * factor;
  const volatile double product = static_cast<double>(extendedProduct);
  const volatile long double scaled = static_cast<long double>(product) * 10000.0L;
  if (!(scaled < 9223372036854775807.5L && scaled >= -9223372036854775808.0L)) return std::nullopt;
  return std::llrintl(scaled);
}

// StrToFloat's reading of a plain decimal with a dot, then the narrowing to single: the
// C library's reader rounds once to extended, the hardware then to single.
inline float SingleOf(const char* dottedText) {
  const volatile long double read = std::strtold(dottedText, nullptr);
  const volatile float amount = static_cast<float>(read);
  return amount;
}

// A count in CurrToStr's format, rendered by the C++ library's own integer formatting.
class CountText {
 public:
  CountText(std::int64_t count, std::string_view separator) {
    assert(separator.size() <= 8);  // sign, 15 digits, separator and 4 digits fit
    const std::uint64_t magnitude =
        count < 0 ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
    char* end = text_;
    if (count < 0) *end++ = '-';
    end = std::to_chars(end, text_ + sizeof text_, magnitude / 10000).ptr;
    if (const std::uint64_t fraction = magnitude % 10000; fraction != 0) {
      end = std::copy(separator.begin(), separator.end(), end);
      std::uint64_t digits = fraction;
      int width = 4;
      while (digits % 10 == 0) {
        digits /= 10;
        --width;
      }
      for (int i = width - 1; i >= 0; --i, digits /= 10) end[i] = static_cast<char>('0' + digits % 10);
      end += width;
    }
    size_ = static_cast<std::size_t>(end - text_);
  }

  std::string_view View() const { return {text_, size_}; }

 private:
  char text_[48];
  std::size_t size_ = 0;
};

}  // namespace kurswandler::x87
