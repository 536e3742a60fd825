// The steps of one conversion: read, narrow to single, multiply and round twice, scale,
// round to the fixed-point count, render.
//
// Front to back: the amount text is lexed and read to extended (DecimalReader.h and the
// headers it names), the x87 steps follow (FixedPointProduct.h), then the text
// (NumberText.h). Every rounding goes through ExtendedNumber.h, but for the two pairs of
// roundings that one rounding decides where no tie is near (FastPath.h, for the amount
// held in single precision, and FixedPointProduct.h, for the product). The rows, their
// factors and their unit texts are RateTable.h's.
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <string>
#include <variant>

#include <kurswandler/AmountConversion.h>

#include "ConversionDetail.h"
#include "DecimalReader.h"
#include "FixedPointProduct.h"
#include "Inline.h"
#include "Messages.h"
#include "NumberText.h"
#include "Powers.h"
#include "RateTable.h"
#include "Utf8.h"
#include "WideInteger.h"

namespace kurswandler {
namespace {

// The separators of every locale, settled inline on every conversion: one printable ASCII
// character that is no digit and no sign, or one two-byte UTF-8 character from U+00C0 on
// (U+066B, U+066C), where nothing is refused. Any other goes to IsUsableSeparator. The
// first and the last byte are looked up without a branch on the length: one- and two-byte
// separators take turns as callers do, and a branch on which it is would mispredict.
constexpr unsigned PlainAscii = 1;    // a separator of this one byte is plain
constexpr unsigned PlainLead = 2;     // a lead byte from U+00C0 to U+07FF
constexpr unsigned Continuation = 3;  // 0x80 to 0xBF

constexpr std::array<unsigned char, 256> SeparatorByteKinds = [] {
  std::array<unsigned char, 256> kinds{};
  for (std::size_t b = 0x21; b < 0x7F; ++b) {
    const auto c = static_cast<char>(b);
    if (!IsDigit(c) && c != '+' && c != '-') kinds[b] = PlainAscii;
  }
  for (std::size_t b = 0x80; b < 0xC0; ++b) kinds[b] = Continuation;
  for (std::size_t b = 0xC3; b < 0xE0; ++b) kinds[b] = PlainLead;
  return kinds;
}();

constexpr bool IsPlainSeparator(std::string_view separator) {
  const std::size_t size = separator.size();
  if (size - 1 > 1) return false;  // not one or two bytes
  const auto kind = [](char c) -> unsigned { return SeparatorByteKinds[static_cast<unsigned char>(c)]; };
  // The first byte's kind and the last one's apart; a single byte is both.
  const unsigned kinds = kind(separator.front()) | (kind(separator.back()) << 8);
  return kinds == (size == 1 ? PlainAscii | (PlainAscii << 8) : PlainLead | (Continuation << 8));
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

// Errors come back as a Fault, not thrown: TryConvertAmount reports a failing amount at
// the cost of a converted one, and the throwing functions throw once, at the top.
//
// The count of a conversion, from the amount text: the lexing, the fast path and the
// roundings of a short amount are inlined here. With no row, only the amount is read: an
// unreadable one is reported even then.
KURSWANDLER_INLINE Fault Count(const ConversionRow* row, std::string_view amountText,
                               std::string_view decimalSeparator, Currency& value) {
  const std::optional<DecimalNumber> number = ScanDecimal(amountText, decimalSeparator);
  if (!number) return Fault::UnreadableAmount;
  // Every row starts from the amount read to extended and held in single precision.
  Extended amount;
  if (IsShort(*number)) {
    amount = ShortToSingle(*number);
  } else {
    const std::optional<Extended> read = LongToBinary(*number, ExtendedBits);
    if (!read) return Fault::AmountTooLarge;
    amount = RoundToBits(*read, SingleBits);
  }
  if (!FitsSingle(amount)) return Fault::AmountTooLarge;
  if (row == nullptr) return Fault::None;
  const std::optional<Currency> count =
      ToCurrency(MultiplyToDouble(amount, Factors[static_cast<std::size_t>(row->position)]));
  if (!count) return Fault::ResultTooLarge;
  value = *count;
  return Fault::None;
}

// The result's two texts and its value, into a result already made.
void FillResult(ConversionResult& result, const ConversionRow& row, Currency value,
                std::string_view decimalSeparator) {
  NumberText::Buffer buffer;
  NumberText(value, decimalSeparator, buffer).AppendTo(result.numberText, decimalSeparator);
  result.unitText.append(row.unitText);
  result.value = value;
}

// A string of a short text at the start of a block of BlockText bytes: made from the
// whole block and only then cut to its length. A copy of a fixed size is two moves, where
// a copy of a varying length is a library call, and the two strings of a result copied
// that way would cost a short conversion a fifteenth of its instructions.
KURSWANDLER_INLINE std::string BlockString(const char* block, std::size_t size) {
  std::string text(block, BlockText);
  text.erase(size);
  return text;
}

// A result whose number text lies in a block, as almost every one does, made by the
// optional in its place: through this conversion, and returned as a new optional, it is
// built where the caller receives it and moved nowhere (moving a short string copies it).
struct BlockResult {
  const NumberText& number;
  const ConversionRow& row;
  Currency value;

  operator ConversionResult() const {  // NOLINT(google-explicit-constructor): made by the optional alone
    const std::string_view unit = row.unitText;
    return {BlockString(number.Block(), number.Size()),
            unit.size() > BlockText
                ? std::string(unit)
                : BlockString(UnitBlocks[static_cast<std::size_t>(row.position)].data(), unit.size()),
            value};
  }
};

// Any other result, its texts appended. Its number text is made once more: the one made
// for the block, passed here by reference, would be kept in memory for every result.
ConversionResult FilledResult(const ConversionRow& row, Currency value, std::string_view decimalSeparator) {
  ConversionResult result;
  FillResult(result, row, value, decimalSeparator);
  return result;
}

const ConversionRow& TableRow(const ConversionRow& row) {
  const ConversionRow* tableRow = RowAt(row.position);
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
  const std::optional<DecimalNumber> number = ScanDecimal(text, decimalSeparator);
  if (!number) Throw(Fault::UnreadableAmount, text);
  // DecimalToBinary's dispatch written out: through the call, the compiler leaves the fast
  // path out of line, and a short conversion pays 40 instructions for the call.
  const std::optional<Extended> read =
      IsShort(*number) ? ShortToBinary(*number, ExtendedBits) : LongToBinary(*number, ExtendedBits);
  if (!read) Throw(Fault::AmountTooLarge, text);
  return *read;
}

std::string CurrToStr(Currency value, std::string_view decimalSeparator) {
  RequireUsableSeparator(decimalSeparator);
  std::string text;
  NumberText::Buffer buffer;
  NumberText(value, decimalSeparator, buffer).AppendTo(text, decimalSeparator);
  return text;
}

std::optional<ConversionResult> ConvertAmount(int position, std::string_view amountText,
                                              std::string_view decimalSeparator) {
  RequireUsableSeparator(decimalSeparator);
  const ConversionRow* row = RowAt(position);
  Currency value;
  if (const Fault fault = Count(row, amountText, decimalSeparator, value); fault != Fault::None)
    Throw(fault, amountText);
  if (row == nullptr) return std::nullopt;
  NumberText::Buffer buffer;
  const NumberText number(value, decimalSeparator, buffer);
  if (!number.InBlock()) return FilledResult(*row, value, decimalSeparator);
  return std::optional<ConversionResult>(BlockResult{number, *row, value});
}

ConversionResult ConvertAmount(const ConversionRow& row, std::string_view amountText,
                               std::string_view decimalSeparator) {
  RequireUsableSeparator(decimalSeparator);
  const ConversionRow& tableRow = TableRow(row);
  Currency value;
  if (const Fault fault = Count(&tableRow, amountText, decimalSeparator, value); fault != Fault::None)
    Throw(fault, amountText);
  ConversionResult result;
  FillResult(result, tableRow, value, decimalSeparator);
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
    const ConversionRow& tableRow = TableRow(row);
    Currency value;
    const Fault fault = Count(&tableRow, amountText, decimalSeparator, value);
    if (fault == Fault::None) {
      FillResult(*std::get_if<ConversionResult>(&outcome), tableRow, value, decimalSeparator);
      return outcome;
    }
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
