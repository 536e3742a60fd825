// The steps of one conversion: read, narrow to single, multiply and round twice, scale,
// round to the fixed-point count, render.
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <string>
#include <variant>

#include <kurswandler/AmountConversion.h>

#include "ConversionDetail.h"
#include "DecimalReader.h"
#include "Messages.h"
#include "Powers.h"
#include "Utf8.h"
#include "WideInteger.h"

namespace kurswandler {
namespace {

// The separators of every locale, settled inline on every conversion: one printable ASCII
// character that is no digit and no sign, or one two-byte UTF-8 character from U+00C0 on
// (U+066B, U+066C), where nothing is refused. Any other goes to IsUsableSeparator.
constexpr std::array<bool, 256> PlainSeparatorBytes = [] {
  std::array<bool, 256> plain{};
  for (std::size_t b = 0x21; b < 0x7F; ++b) {
    const auto c = static_cast<char>(b);
    plain[b] = !IsDigit(c) && c != '+' && c != '-';
  }
  return plain;
}();

constexpr bool IsPlainSeparator(std::string_view separator) {
  if (separator.size() == 1) return PlainSeparatorBytes[static_cast<unsigned char>(separator[0])];
  if (separator.size() != 2) return false;
  const auto lead = static_cast<unsigned char>(separator[0]);
  return lead >= 0xC3 && lead <= 0xDF && (static_cast<unsigned char>(separator[1]) & 0xC0U) == 0x80U;
}

// Before anything is read: with such a separator a text could read as another number, a
// result render as one ("05113" for 0,5113 without a separator), or a control character
// reach the terminal in the result.
constexpr bool RefusesSeparatorCharacter(char32_t c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == ' ' || c < 0x20 || (c >= 0x7F && c <= 0x9F) ||
         c == 0xA0 || c == 0x202F || c == 0x2028 || c == 0x2029;
}

inline void RequireUsableSeparator(std::string_view separator) {
  if (!IsPlainSeparator(separator) && !IsUsableSeparator(separator))
    Throw(Fault::UnusableSeparator, separator);
}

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

// The count of ten-thousandths at a row, or the fault of a result too large.
Fault ConvertAt(std::size_t index, const Extended& amount, Currency& value) {
  const Extended product = MultiplyToDouble(amount, ConversionFactors()[index]);
  const std::optional<Currency> count = ToCurrency(product);
  if (!count) return Fault::ResultTooLarge;
  value = *count;
  return Fault::None;
}

// Errors come back as a Fault, not thrown: TryConvertAmount reports a failing amount at
// the cost of a converted one, and the throwing functions throw once, at the top.
Fault ReadExtended(std::string_view text, std::string_view decimalSeparator, Extended& value) {
  const std::optional<DecimalNumber> number = ScanDecimal(text, decimalSeparator);
  if (!number) return Fault::UnreadableAmount;
  const std::optional<Extended> read = DecimalToBinary(*number, ExtendedBits);
  if (!read) return Fault::AmountTooLarge;
  value = *read;
  return Fault::None;
}

// The amount as every row starts from it: read in extended, then rounded once more to single.
Fault ReadSingle(std::string_view amountText, std::string_view decimalSeparator, Extended& amount) {
  Extended read;
  if (const Fault fault = ReadExtended(amountText, decimalSeparator, read); fault != Fault::None)
    return fault;
  amount = RoundToBits(read, SingleBits);
  return FitsSingle(amount) ? Fault::None : Fault::AmountTooLarge;
}

// The whole conversion at a row of the table, the separator already checked.
Fault ConvertAtRow(const ConversionRow& row, std::string_view amountText, std::string_view decimalSeparator,
                   ConversionResult& result) {
  Extended amount;
  Currency value;
  Fault fault = ReadSingle(amountText, decimalSeparator, amount);
  if (fault == Fault::None) fault = ConvertAt(static_cast<std::size_t>(row.position), amount, value);
  if (fault != Fault::None) return fault;
  AppendNumberText(result.numberText, value, decimalSeparator);
  result.unitText.append(row.unitText);
  result.value = value;
  return Fault::None;
}

const ConversionRow& TableRow(const ConversionRow& row) {
  const ConversionRow* tableRow = FindRow(row.position);
  if (tableRow == nullptr) throw std::invalid_argument("kurswandler::ConvertAmount: no row at this position");
  return *tableRow;
}

}  // namespace

Exception::Exception(ErrorKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}

Exception::~Exception() = default;

bool IsUsableSeparator(std::string_view separator) noexcept {
  if (IsPlainSeparator(separator)) return true;
  if (separator.empty()) return false;
  for (std::size_t at = 0; at < separator.size();) {
    const Utf8Sequence sequence = DecodeUtf8(separator, at);
    if (sequence.length == 0 || RefusesSeparatorCharacter(sequence.codePoint)) return false;
    at += sequence.length;
  }
  return true;
}

Extended StrToFloat(std::string_view text, std::string_view decimalSeparator) {
  Extended value;
  if (const Fault fault = ReadExtended(text, decimalSeparator, value); fault != Fault::None)
    Throw(fault, text);
  return value;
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
  // Built where they are returned: moving a short string copies it. Every return returns
  // this one object, or the compiler builds it apart and moves it.
  std::optional<ConversionResult> result;
  const ConversionRow* row = FindRow(position);
  if (row == nullptr) {
    Extended amount;
    if (const Fault fault = ReadSingle(amountText, decimalSeparator, amount); fault != Fault::None)
      Throw(fault, amountText);
    return result;
  }
  result.emplace();
  if (const Fault fault = ConvertAtRow(*row, amountText, decimalSeparator, *result); fault != Fault::None)
    Throw(fault, amountText);
  return result;
}

ConversionResult ConvertAmount(const ConversionRow& row, std::string_view amountText,
                               std::string_view decimalSeparator) {
  RequireUsableSeparator(decimalSeparator);
  ConversionResult result;
  if (const Fault fault = ConvertAtRow(TableRow(row), amountText, decimalSeparator, result);
      fault != Fault::None)
    Throw(fault, amountText);
  return result;
}

std::variant<ConversionResult, ConversionFailure> TryConvertAmount(const ConversionRow& row,
                                                                   std::string_view amountText,
                                                                   std::string_view decimalSeparator) {
  using Outcome = std::variant<ConversionResult, ConversionFailure>;
  std::optional<ConversionFailure> failure;
  if (!IsPlainSeparator(decimalSeparator) && !IsUsableSeparator(decimalSeparator))
    failure = Describe(Fault::UnusableSeparator, decimalSeparator);
  Outcome outcome;
  if (!failure) {
    const Fault fault =
        ConvertAtRow(TableRow(row), amountText, decimalSeparator, *std::get_if<ConversionResult>(&outcome));
    if (fault == Fault::None) return outcome;
    failure = Describe(fault, amountText);
  }
  // The one object returned, so that the compiler builds it in the caller's place, and
  // replaced rather than assigned: assignment and emplace go through std::get, which would
  // put std::bad_variant_access among the shared library's exports. Nothing here throws
  // between the end of the old object and the new one.
  outcome.~Outcome();
  ::new (static_cast<void*>(&outcome)) Outcome(std::in_place_type<ConversionFailure>, std::move(*failure));
  return outcome;
}

}  // namespace kurswandler
