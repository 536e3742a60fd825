// The steps of one conversion: read, narrow to single, multiply and round twice, scale,
// round to the fixed-point count, render.
#include <array>
#include <bit>
#include <cstring>
#include <string>

#include <kurswandler/AmountConversion.h>

#include "ConversionDetail.h"
#include "DecimalReader.h"
#include "Powers.h"
#include "WideInteger.h"

namespace kurswandler {
namespace {

// Long enough to recognise the amount, short enough for a message box.
constexpr std::size_t QuotedCodePoints = 40;

std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  unsigned minimum = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    minimum = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  unsigned codePoint = lead & (0x7FU >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0U) != 0x80U) return 0;
    codePoint = (codePoint << 6) | (next & 0x3FU);
  }
  if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
  return length;
}

// The amount as a message may show it: valid UTF-8 (a broken byte becomes U+FFFD), no NUL
// that would cut what() short, and at most QuotedCodePoints characters.
std::string QuoteAmount(std::string_view text) {
  std::string quoted = "'";
  std::size_t at = 0;
  std::size_t codePoints = 0;
  while (at < text.size() && codePoints < QuotedCodePoints) {
    const std::size_t length = Utf8SequenceLength(text, at);
    if (length == 0 || text[at] == '\0') {
      quoted += "\xEF\xBF\xBD";
      at += 1;
    } else {
      quoted.append(text.substr(at, length));
      at += length;
    }
    ++codePoints;
  }
  if (at < text.size()) quoted += "...";
  quoted += "'";
  return quoted;
}

[[noreturn]] void ThrowUnreadable(std::string_view text) {
  throw Exception(ErrorKind::UnreadableAmount, QuoteAmount(text) + " ist kein gueltiger Betrag.");
}

[[noreturn]] void ThrowAmountTooLarge(std::string_view text) {
  throw Exception(ErrorKind::AmountOutOfRange,
                  "Der Betrag " + QuoteAmount(text) + " ist zu gross fuer die Umrechnung.");
}

[[noreturn]] void ThrowResultTooLarge(std::string_view text) {
  throw Exception(ErrorKind::AmountOutOfRange,
                  "Das Ergebnis der Umrechnung von " + QuoteAmount(text) + " ist zu gross.");
}

[[noreturn]] void ThrowUnusableSeparator(std::string_view separator) {
  throw Exception(ErrorKind::UnusableSeparator,
                  "Das Dezimaltrennzeichen " + QuoteAmount(separator) + " ist nicht verwendbar.");
}

// What the bytes of a separator tell without a search: whether one is refused (a digit, a
// sign, a blank or a line break), and whether one starts a sequence that may be (every
// unusable sequence starts with 0xC2 or 0xE2). One table entry a byte, and the first and
// the last byte without a loop or a branch (see StartsWithAt): this runs on every
// conversion, separators are one or two bytes wide, and a loop whose length changes from
// call to call mispredicts its exit.
constexpr unsigned char RefusedByte = 1;
constexpr unsigned char LeadByte = 2;

constexpr std::array<unsigned char, 256> SeparatorByteKinds = [] {
  std::array<unsigned char, 256> kinds{};
  for (std::size_t b = 0; b < kinds.size(); ++b) {
    const auto c = static_cast<char>(b);
    if (IsDigit(c) || c == '+' || c == '-' || c == ' ' || (c >= '\t' && c <= '\r')) kinds[b] = RefusedByte;
    if (b == 0xC2 || b == 0xE2) kinds[b] = LeadByte;
  }
  return kinds;
}();

constexpr unsigned SeparatorBytes(std::string_view separator) {
  const auto kind = [](char c) -> unsigned { return SeparatorByteKinds[static_cast<unsigned char>(c)]; };
  unsigned kinds = kind(separator.front()) | kind(separator.back());
  for (std::size_t k = 1; k + 1 < separator.size(); ++k) kinds |= kind(separator[k]);
  return kinds;
}

// Before anything is read: with such a separator a text could read as another number, and
// a result render as one ("05113" for 0,5113 without a separator). The common separators
// are settled here, inline.
inline void RequireUsableSeparator(std::string_view separator) {
  if (!separator.empty() && SeparatorBytes(separator) == 0) return;
  if (!IsUsableSeparator(separator)) ThrowUnusableSeparator(separator);
}

// Blanks and line breaks beyond ASCII, in UTF-8: the no-break spaces that locales group
// digits with, NEL, and the line and paragraph separators.
constexpr std::string_view UnusableSequences[] = {"\xC2\xA0", "\xE2\x80\xAF", "\xC2\x85", "\xE2\x80\xA8",
                                                  "\xE2\x80\xA9"};

// Values from 2^128 on have no single-precision form; the x87 would have stored infinity.
constexpr bool FitsSingle(const Extended& value) {
  return value.IsZero() || value.exponent + SingleBits <= 128;
}

// The x87 multiplies into its 64-bit register and the program then stores a double: two
// roundings, and the first one can leave a tie that the second breaks differently from a
// single rounding of the exact product.
constexpr Extended MultiplyToDouble(const Extended& amount, const Extended& factor) {
  const Extended extended =
      RoundToBits(amount.negative != factor.negative, MultiplyFull(amount.significand, factor.significand),
                  amount.exponent + factor.exponent, false, ExtendedBits);
  return RoundToBits(extended, DoubleBits);
}

// The product times 10000 is exact in extended (53 + 10 significant bits, 10000 being
// 625 * 2^4), so the count is the exact scaled value rounded once, ties to even. Nothing
// when the count falls outside the signed 64-bit range.
constexpr std::optional<Currency> ToCurrency(const Extended& product) {
  const Uint128 scaled = MultiplyFull(product.significand, 10000);
  Uint128 magnitude;
  if (product.exponent >= 0) {
    if (BitLength(scaled) + product.exponent > 64) return std::nullopt;
    magnitude = ShiftLeft(scaled, product.exponent);
  } else {
    magnitude = RoundShift(scaled, -product.exponent, false);
  }
  const std::uint64_t limit = (std::uint64_t{1} << 63) - (product.negative ? 0U : 1U);
  if (magnitude.high != 0 || magnitude.low > limit) return std::nullopt;
  // Unsigned to signed wraps in C++20, which gives -2^63 its place too.
  const std::uint64_t bits = product.negative ? 0 - magnitude.low : magnitude.low;
  return Currency{static_cast<std::int64_t>(bits)};
}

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

void AppendNumberText(std::string& text, Currency value, std::string_view decimalSeparator) {
  char buffer[64];
  if (decimalSeparator.size() > sizeof buffer - MaxDigitsLength) {  // no locale has one this long
    const std::size_t offset = text.size();
    text.resize(offset + MaxDigitsLength + decimalSeparator.size());
    char* const end = text.data() + text.size();
    const char* start = RenderCurrency(value, decimalSeparator, end);
    text.erase(offset, static_cast<std::size_t>(start - (text.data() + offset)));
    return;
  }
  char* const end = buffer + sizeof buffer;
  const char* start = RenderCurrency(value, decimalSeparator, end);
  text.append(start, static_cast<std::size_t>(end - start));
}

// The count of ten-thousandths at a row, or an error for the amount.
Currency ConvertAt(std::size_t index, std::string_view amountText, const Extended& amount) {
  const Extended product = MultiplyToDouble(amount, ConversionFactors()[index]);
  const std::optional<Currency> value = ToCurrency(product);
  if (!value) ThrowResultTooLarge(amountText);
  return *value;
}

// The amount as every row starts from it: read in extended, then rounded once more to single.
Extended ReadSingle(std::string_view amountText, std::string_view decimalSeparator) {
  const Extended read = StrToFloat(amountText, decimalSeparator);
  const Extended amount = RoundToBits(read, SingleBits);
  if (!FitsSingle(amount)) ThrowAmountTooLarge(amountText);
  return amount;
}

}  // namespace

Exception::Exception(ErrorKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}

Exception::~Exception() = default;

bool IsUsableSeparator(std::string_view separator) noexcept {
  if (separator.empty()) return false;
  const unsigned kinds = SeparatorBytes(separator);
  if ((kinds & RefusedByte) != 0) return false;
  if ((kinds & LeadByte) == 0) return true;
  for (const std::string_view sequence : UnusableSequences) {
    if (separator.find(sequence) != std::string_view::npos) return false;
  }
  return true;
}

Extended StrToFloat(std::string_view text, std::string_view decimalSeparator) {
  const std::optional<DecimalNumber> number = ScanDecimal(text, decimalSeparator);
  if (!number) ThrowUnreadable(text);
  const std::optional<Extended> value = DecimalToBinary(*number, ExtendedBits);
  if (!value) ThrowAmountTooLarge(text);
  return *value;
}

std::string CurrToStr(Currency value, std::string_view decimalSeparator) {
  RequireUsableSeparator(decimalSeparator);
  std::string text;
  AppendNumberText(text, value, decimalSeparator);
  return text;
}

std::optional<ConversionResult> ConvertAmount(int position, std::string_view amountText,
                                              std::string_view decimalSeparator) {
  RequireUsableSeparator(decimalSeparator);
  const Extended amount = ReadSingle(amountText, decimalSeparator);
  // Built where they are returned: moving a short string copies it. Every return returns
  // this one object, or the compiler builds it apart and moves it.
  std::optional<ConversionResult> result;
  const ConversionRow* row = FindRow(position);
  if (row == nullptr) return result;
  const Currency value = ConvertAt(static_cast<std::size_t>(position), amountText, amount);
  result.emplace();
  AppendNumberText(result->numberText, value, decimalSeparator);
  result->unitText.append(row->unitText);
  result->value = value;
  return result;
}

ConversionResult ConvertAmount(const ConversionRow& row, std::string_view amountText,
                               std::string_view decimalSeparator) {
  RequireUsableSeparator(decimalSeparator);
  const ConversionRow* tableRow = FindRow(row.position);
  if (tableRow == nullptr) throw std::invalid_argument("kurswandler::ConvertAmount: no row at this position");
  const Extended amount = ReadSingle(amountText, decimalSeparator);
  const Currency value = ConvertAt(static_cast<std::size_t>(row.position), amountText, amount);
  ConversionResult result;
  AppendNumberText(result.numberText, value, decimalSeparator);
  result.unitText.append(tableRow->unitText);
  result.value = value;
  return result;
}

}  // namespace kurswandler
