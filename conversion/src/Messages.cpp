// The library's German messages, and the quoting of the text they name: a message goes to
// a terminal, a log or a message box, and the text in it is someone else's input.
#include "Messages.h"

#include <string>

#include "Utf8.h"

namespace kurswandler {
namespace {

// Long enough to recognise the amount, short enough for a message box.
constexpr std::size_t QuotedCodePoints = 40;

// What a terminal or a text view would act on rather than show: the C0 and C1 controls
// and DEL (escape sequences, a carriage return that overwrites the line), the line and
// paragraph separators, and the bidi embeddings, overrides and isolates, which reorder
// what follows them. And U+FEFF, a byte-order mark in the middle of a text, which shows
// as nothing where it is the one reason that an amount is refused.
constexpr bool IsShownEscaped(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x2028 && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

void AppendHex(std::string& text, unsigned value, int digits) {
  constexpr char hexDigits[] = "0123456789abcdef";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) text += hexDigits[(value >> shift) & 0xFU];
}

// Appends the quoted text. A byte that starts no valid UTF-8 sequence is shown as \xHH, a
// control below U+0080 as \xHH, the others as \uHHHH, and a backslash doubled, so that no
// text can pass for an escaped one.
void AppendQuoted(std::string& message, std::string_view text) {
  message += '\'';
  std::size_t at = 0;
  for (std::size_t shown = 0; at < text.size() && shown < QuotedCodePoints; ++shown) {
    // Printable ASCII, most of what an amount holds, in one piece.
    std::size_t plain = at;
    while (plain < text.size() && plain - at < QuotedCodePoints - shown && text[plain] >= 0x20 &&
           text[plain] < 0x7F && text[plain] != '\\')
      ++plain;
    if (plain > at) {
      message.append(text.substr(at, plain - at));
      shown += plain - at - 1;
      at = plain;
      continue;
    }
    const Utf8Sequence sequence = DecodeUtf8(text, at);
    if (sequence.length == 0) {
      message += "\\x";
      AppendHex(message, static_cast<unsigned char>(text[at]), 2);
      at += 1;
      continue;
    }
    if (sequence.codePoint == '\\') {
      message += "\\\\";
    } else if (!IsShownEscaped(sequence.codePoint)) {
      message.append(text.substr(at, sequence.length));
    } else if (sequence.codePoint < 0x80) {
      message += "\\x";
      AppendHex(message, static_cast<unsigned>(sequence.codePoint), 2);
    } else {
      message += "\\u";
      AppendHex(message, static_cast<unsigned>(sequence.codePoint), 4);
    }
    at += sequence.length;
  }
  if (at < text.size()) message += "...";
  message += '\'';
}

std::string Worded(std::string_view before, std::string_view text, std::string_view after) {
  std::string message;
  message.reserve(before.size() + after.size() + text.size() + 8);
  message.append(before);
  AppendQuoted(message, text);
  message.append(after);
  return message;
}

}  // namespace

std::string QuoteForMessage(std::string_view text) { return Worded("", text, ""); }

ConversionFailure Describe(Fault fault, std::string_view text) {
  switch (fault) {
    case Fault::AmountTooLarge:
      return {ErrorKind::AmountOutOfRange, Worded("Der Betrag ", text, " ist zu gross fuer die Umrechnung.")};
    case Fault::ResultTooLarge:
      return {ErrorKind::AmountOutOfRange,
              Worded("Das Ergebnis der Umrechnung von ", text, " ist zu gross.")};
    case Fault::UnusableSeparator:
      return {ErrorKind::UnusableSeparator,
              Worded("Das Dezimaltrennzeichen ", text, " ist nicht verwendbar.")};
    case Fault::UnknownCurrency:
      return {ErrorKind::UnknownCurrency,
              Worded("Unbekannte Waehrung ", text,
                     " (bekannt sind EUR, DEM, BEF, LUF, FRF, ESP, IEP, ITL, NLG, ATS, PTE, FIM, GRD).")};
    case Fault::None:
    case Fault::UnreadableAmount:
      break;
  }
  return {ErrorKind::UnreadableAmount, Worded("", text, " ist kein gueltiger Betrag.")};
}

void Throw(Fault fault, std::string_view text) {
  ConversionFailure failure = Describe(fault, text);
  throw Exception(failure.kind, failure.message);
}

}  // namespace kurswandler
