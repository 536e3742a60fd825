// Writes the number text of a count of ten-thousandths, backwards into one buffer and
// from there into the result in one copy.
#include "NumberText.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "Powers.h"

namespace kurswandler {
namespace {

// How many decimal digits `value` has; zero has one. The bit length times log10(2) (1233 /
// 4096 is just below it) gives the count or one less, and a comparison settles which.
constexpr int DecimalLength(std::uint64_t value) {
  const int guess = static_cast<int>(std::bit_width(value | 1)) * 1233 >> 12;
  return guess + ((value | 1) >= PowersOfTen64[static_cast<std::size_t>(guess)] ? 1 : 0);
}

// "00" to "99": two digits for one division by a hundred.
constexpr char DigitPairsText[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
    "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";

constexpr const char* DigitPair(std::uint64_t value) { return DigitPairsText + 2 * value; }

// The eight digits of `value` (below 10^8), leading zeros included, written so that they
// end at `end`; returns where they start. Halves first, then their pairs: two steps of
// division that wait on each other, not four.
char* WriteEightDigits(char* end, std::uint64_t value) {
  const auto high = static_cast<std::uint32_t>(value / 10000);
  const auto low = static_cast<std::uint32_t>(value % 10000);
  std::memcpy(end - 8, DigitPair(high / 100), 2);
  std::memcpy(end - 6, DigitPair(high % 100), 2);
  std::memcpy(end - 4, DigitPair(low / 100), 2);
  std::memcpy(end - 2, DigitPair(low % 100), 2);
  return end - 8;
}

// The number text, written backwards from the end of `text`: the fraction digits without
// trailing zeros and the separator, when the fraction is not zero, then the integer digits
// and the sign. Returns where it starts. One buffer and one copy into the result: a
// conversion is little more than its two strings, and every extra copy or library call
// would show in it.
char* RenderCurrency(Currency value, std::string_view decimalSeparator, char* text) {
  const bool negative = value.count < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value.count) : static_cast<std::uint64_t>(value.count);
  char* out = text;
  const auto fraction = static_cast<unsigned>(magnitude % 10000);
  if (fraction != 0) {
    const unsigned high = fraction / 100;
    const unsigned low = fraction % 100;
    if (low != 0) {
      if (low % 10 != 0) *--out = DigitPair(low)[1];
      *--out = DigitPair(low)[0];
      *--out = DigitPair(high)[1];
      *--out = DigitPair(high)[0];
    } else {
      if (high % 10 != 0) *--out = DigitPair(high)[1];
      *--out = DigitPair(high)[0];
    }
    // The last and the first byte without a loop (see StartsWithAt); a separator of three
    // bytes or more also has bytes between them.
    const std::size_t separatorLength = decimalSeparator.size();
    if (separatorLength != 0) {
      out -= separatorLength;
      out[0] = decimalSeparator[0];
      for (std::size_t i = 1; i + 1 < separatorLength; ++i) out[i] = decimalSeparator[i];
      out[separatorLength - 1] = decimalSeparator[separatorLength - 1];
    }
  }
  // The integer digits in one or two words of eight, leading zeros included, and the text
  // starts at the first significant one: how many digits an amount has is as good as
  // random, and a loop that stopped after them would mispredict its exit.
  const std::uint64_t whole = magnitude / 10000;  // at most 15 digits
  char* const wholeEnd = out;
  out = WriteEightDigits(out, whole % 100'000'000);
  if (whole >= 100'000'000) WriteEightDigits(out, whole / 100'000'000);
  out = wholeEnd - DecimalLength(whole);
  if (negative) *--out = '-';
  return out;
}

// A sign, 15 integer digits and 4 fraction digits. The integer digits' two words of eight
// take the sign's place too, no more.
constexpr std::size_t MaxDigitsLength = 20;

}  // namespace

void AppendNumberText(std::string& text, Currency value, std::string_view decimalSeparator) {
  char buffer[64];
  char* end = buffer + sizeof buffer;
  std::string wide;  // for a separator longer than any locale's
  if (decimalSeparator.size() > sizeof buffer - MaxDigitsLength) {
    wide.resize(MaxDigitsLength + decimalSeparator.size());
    end = wide.data() + wide.size();
  }
  const char* start = RenderCurrency(value, decimalSeparator, end);
  text.append(start, static_cast<std::size_t>(end - start));
}

}  // namespace kurswandler
