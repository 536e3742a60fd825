// The digits of a lexed amount that carry its value, and their value as an integer of up
// to 19 or up to 38 digits, for the paths of the reader past the short amounts.
#pragma once

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "DecimalSyntax.h"
#include "Powers.h"
#include "WideInteger.h"

namespace kurswandler {

// `count` digits of `text` from `at`, all known to be digits, added to `value`: in a text
// of eight bytes or more eight at a time and the rest in one step, else one by one.
constexpr std::uint64_t AccumulateDigits(std::string_view text, std::size_t at, std::size_t count,
                                         std::uint64_t value) {
  if (text.size() < 8) {
    for (; count > 0; ++at, --count) value = value * 10 + static_cast<std::uint64_t>(text[at] - '0');
    return value;
  }
  for (; count >= 8; at += 8, count -= 8)
    value = value * 100'000'000 + ParseEight(LoadEight(text.data() + at));
  if (count == 0) return value;
  return value * PowersOfTen64[count] + ParseLeading(LoadAt(text, at), static_cast<int>(count));
}

// The digits that carry the value: from the first non-zero digit to the last non-zero one
// of the fraction. Zeros at the end of the fraction change no value, so a spreadsheet's
// "1,50000000000000000000" has two significant digits and reads as fast as "1,5".
struct SignificantDigits {
  std::string_view text;             // all digits and the separator: what the two below lie in
  std::string_view whole;            // integer digits from the first non-zero one
  std::string_view fraction;         // fraction digits up to the last non-zero one
  std::int64_t exponent = 0;         // the value: all these digits as one integer, times 10^exponent
  std::int64_t leadingExponent = 0;  // the power of ten of the first digit

  constexpr std::int64_t Count() const { return static_cast<std::int64_t>(whole.size() + fraction.size()); }

  // `count` digits (at most 19) from the `from`-th on, as one integer.
  constexpr std::uint64_t Value(std::size_t from, std::size_t count) const {
    assert(count <= FastDigits && from + count <= static_cast<std::size_t>(Count()));
    const std::size_t start = std::min(from, whole.size());
    const std::size_t inWhole = std::min(count, whole.size() - start);
    const std::uint64_t value = AccumulateDigits(text, Offset(whole) + start, inWhole, 0);
    if (inWhole == count) return value;
    return AccumulateDigits(text, Offset(fraction) + from + inWhole - whole.size(), count - inWhole, value);
  }

  // The eight digits from the k-th on as one word, the first in the lowest byte, without a
  // branch where they straddle the separator: the bytes before it from a load in the
  // integer digits, the rest from a load that ends in the fraction. With k + 8 <= Count()
  // each load that is used lies in the text: the one in the integer digits ends at most in
  // the fraction's digits from the k-th on, the one in the fraction starts after the
  // separator, past the integer digits before the k-th.
  constexpr std::uint64_t EightAt(std::size_t k) const {
    assert(k + 8 <= static_cast<std::size_t>(Count()));
    const auto inWhole = static_cast<std::ptrdiff_t>(whole.size()) - static_cast<std::ptrdiff_t>(k);
    const int fromWhole = static_cast<int>(std::clamp<std::ptrdiff_t>(inWhole, 0, 8));
    const char* const wholeAt = whole.data() + std::min(k, whole.size());
    const char* const fractionAt = inWhole >= 8 ? wholeAt : fraction.data() - inWhole;
    const std::uint64_t mask = ((std::uint64_t{1} << (4 * fromWhole)) << (4 * fromWhole)) - 1;
    return (LoadEight(wholeAt) & mask) | (LoadEight(fractionAt) & ~mask);
  }

  // The first `kept` digits (at most 38: 10^38 < 2^127) as one integer. From 20 digits on,
  // in five words of eight that end at the last of them, so that no loop runs a varying
  // number of times: word j starts at kept - 40 + 8 j, and of the first three words, which
  // may start before the first digit, only the digits from it on count (read from the word
  // at the first digit).
  constexpr Uint128 Leading(std::size_t kept) const {
    assert(kept <= 38 && kept <= static_cast<std::size_t>(Count()));
    if (kept <= FastDigits) return MakeUint128(Value(0, kept));
    const auto signedKept = static_cast<std::int64_t>(kept);
    const auto partWord = [this](std::int64_t start) {
      const auto count = static_cast<int>(std::clamp<std::int64_t>(8 + start, 0, 8));
      return ParseLeading(EightAt(static_cast<std::size_t>(std::max<std::int64_t>(start, 0))), count);
    };
    const auto fullWord = [this](std::int64_t start) {
      return ParseEight(EightAt(static_cast<std::size_t>(start)));
    };
    const std::uint64_t first = partWord(signedKept - 40);  // at most six digits
    const std::uint64_t middle = partWord(signedKept - 32) * 100'000'000 + partWord(signedKept - 24);
    const std::uint64_t last = fullWord(signedKept - 16) * 100'000'000 + fullWord(signedKept - 8);
    return Add(Add(MultiplyFull(first * PowersOfTen64[13], PowersOfTen64[19]),
                   MultiplyFull(middle, PowersOfTen64[16])),
               MakeUint128(last));
  }

  // Whether a digit after the first `kept` is not zero. The fraction's last digit never is;
  // the integer part's may be.
  constexpr bool HasNonZeroAfter(std::int64_t kept) const;

 private:
  constexpr std::size_t Offset(std::string_view part) const {
    return static_cast<std::size_t>(part.data() - text.data());
  }
};

// The zeros a run of digits starts with: in a run of eight bytes or more whole words of
// them, then the rest counted in one word; in a shorter one one by one.
constexpr std::size_t SkipZeros(std::string_view digits) {
  std::size_t at = 0;
  if (digits.size() < 8) {
    while (at < digits.size() && digits[at] == '0') ++at;
    return at;
  }
  std::uint64_t notZero = 0;
  while ((notZero = LoadAt(digits, at) ^ EightZeros) == 0) at += 8;
  return at + static_cast<std::size_t>(std::countr_zero(notZero)) / 8;
}

constexpr bool SignificantDigits::HasNonZeroAfter(std::int64_t kept) const {
  if (Count() <= kept) return false;
  if (!fraction.empty()) return true;
  const std::string_view after = whole.substr(static_cast<std::size_t>(kept));
  return SkipZeros(after) != after.size();
}

constexpr SignificantDigits FindSignificantDigits(const DecimalNumber& number) {
  SignificantDigits digits;
  digits.text = number.digitsText;
  digits.whole = number.digitsText.substr(0, static_cast<std::size_t>(number.integerDigits));
  digits.fraction =
      number.digitsText.substr(number.digitsText.size() - static_cast<std::size_t>(number.fractionDigits));
  std::size_t end = digits.fraction.size();
  // Zeros at the fraction's end: whole words of them, then the rest counted in the word
  // that ends there, or one by one in the fraction's last few digits.
  while (end >= 8 && LoadEight(digits.fraction.data() + end - 8) == EightZeros) end -= 8;
  if (end >= 8) {
    end -=
        static_cast<std::size_t>(std::countl_zero(LoadEight(digits.fraction.data() + end - 8) ^ EightZeros)) /
        8;
  } else {
    while (end > 0 && digits.fraction[end - 1] == '0') --end;
  }
  digits.fraction = digits.fraction.substr(0, end);
  digits.exponent = -static_cast<std::int64_t>(end);
  std::size_t start = SkipZeros(digits.whole);
  digits.whole.remove_prefix(start);
  if (!digits.whole.empty()) {
    digits.leadingExponent = static_cast<std::int64_t>(digits.whole.size()) - 1;
  } else {  // below one: the first significant digit is in the fraction
    start = SkipZeros(digits.fraction);
    digits.fraction.remove_prefix(start);
    digits.leadingExponent = -static_cast<std::int64_t>(start) - 1;
  }
  return digits;
}

}  // namespace kurswandler
