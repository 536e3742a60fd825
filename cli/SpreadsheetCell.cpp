// Reads a cell the way spreadsheets export it "as shown". Only forms that leave no doubt
// about the amount are taken apart; anything else goes to the conversion as it is, which
// refuses it with its own message.
#include "SpreadsheetCell.h"

#include <algorithm>

namespace kurswandler::cli {
namespace {

// A currency's codes and its usual signs, in UTF-8. Codes match in any letter case, as on
// the command line; signs only as written, so that the guilder's "f" is not the franc's "F".
struct CurrencyUnits {
  std::array<std::string_view, 2> codes;
  std::array<std::string_view, 4> signs;
};

constexpr CurrencyUnits Currencies[] = {
    {{"EUR"}, {"\xE2\x82\xAC"}},  // €
    {{"DEM"}, {"DM"}},
    {{"BEF", "LUF"}, {"bfr", "lfr", "FB"}},  // the franc's shared row
    {{"FRF"}, {"FF", "F"}},
    {{"ESP"}, {"Ptas", "Pts", "Pta", "\xE2\x82\xA7"}},  // ₧
    {{"IEP"}, {"IR\xC2\xA3"}},                          // IR£
    {{"ITL"}, {"Lit.", "Lit", "L.", "\xE2\x82\xA4"}},   // ₤
    {{"NLG"}, {"hfl", "fl", "f", "\xC6\x92"}},          // ƒ
    {{"ATS"}, {"\xC3\xB6S", "S"}},                      // öS
    {{"PTE"}, {"Esc.", "Esc"}},
    {{"FIM"}, {"mk"}},
    {{"GRD"}, {"\xCE\x94\xCF\x81\xCF\x87.", "\xCE\x94\xCF\x81\xCF\x87", "\xE2\x82\xAF"}},  // Δρχ. ₯
};

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsSign(char c) { return c == '-' || c == '+'; }

constexpr char Capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameCode(std::string_view text, std::string_view code) {
  if (text.size() != code.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (Capital(text[i]) != code[i]) return false;
  }
  return true;
}

// The blank at the start of `text`, or 0: a space, a tab, or the no-break spaces that
// spreadsheets write between an amount and its unit or around a cell.
std::size_t BlankAtStart(std::string_view text) {
  if (text.empty()) return 0;
  if (text[0] == ' ' || text[0] == '\t') return 1;
  if (text.starts_with("\xC2\xA0")) return 2;
  return text.starts_with("\xE2\x80\xAF") ? 3 : 0;
}

std::size_t BlankAtEnd(std::string_view text) {
  if (text.empty()) return 0;
  if (text.back() == ' ' || text.back() == '\t') return 1;
  if (text.ends_with("\xC2\xA0")) return 2;
  return text.ends_with("\xE2\x80\xAF") ? 3 : 0;
}

std::string_view TrimBlanks(std::string_view text) {
  while (const std::size_t blank = BlankAtStart(text)) text.remove_prefix(blank);
  while (const std::size_t blank = BlankAtEnd(text)) text.remove_suffix(blank);
  return text;
}

// The currency whose code or sign `unit` is, or nullptr.
const CurrencyUnits* CurrencyOf(std::string_view unit) {
  if (unit.empty()) return nullptr;
  for (const CurrencyUnits& currency : Currencies) {
    for (const std::string_view code : currency.codes) {
      if (!code.empty() && SameCode(unit, code)) return &currency;
    }
    for (const std::string_view sign : currency.signs) {
      if (sign == unit) return &currency;
    }
  }
  return nullptr;
}

bool IsCurrency(const CurrencyUnits& currency, std::string_view code) {
  return currency.codes[0] == code || currency.codes[1] == code;
}

}  // namespace

SpreadsheetCellReader::SpreadsheetCellReader(std::string_view fromCode, std::string_view decimalSeparator,
                                             std::string_view groupSeparator)
    : fromCode_(fromCode), decimalSeparator_(decimalSeparator) {
  // A group separator that could be part of the decimal separator, or hold it, would make
  // "1,234" two numbers at once: without grouping it stays one.
  if (groupSeparator.empty() || decimalSeparator.find(groupSeparator) != std::string_view::npos ||
      groupSeparator.find(decimalSeparator) != std::string_view::npos) {
    return;
  }
  groupSeparators_ = {groupSeparator, groupSeparator};
  if (groupSeparator == "\xE2\x80\x99" || groupSeparator == "'") groupSeparators_ = {"\xE2\x80\x99", "'"};
  if (groupSeparator == "\xE2\x80\xAF" || groupSeparator == "\xC2\xA0") {
    groupSeparators_ = {"\xE2\x80\xAF", "\xC2\xA0"};
  }
}

CellAmount SpreadsheetCellReader::Read(std::string_view cell) {
  CellAmount read;
  // Most cells: a digit, or a minus and a digit, at the start and a digit at the end leave
  // no room for blanks, quotes or a unit.
  const bool plainEnds = cell.size() >= 2 && IsDigit(cell.back()) &&
                         (IsDigit(cell.front()) || (cell.front() == '-' && IsDigit(cell[1])));
  if (plainEnds || (cell.size() == 1 && IsDigit(cell[0]))) {
    read.cell = cell;
    read.amount = Ungrouped(cell);
    return read;
  }
  std::string_view text = TrimBlanks(cell);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    text = TrimBlanks(text.substr(1, text.size() - 2));
  read.cell = text;
  text = SkipUnit(text, read);
  if (!read.foreignUnit.empty()) return read;
  read.amount = Ungrouped(text);
  return read;
}

// FROM's unit after the amount, or before it and after its sign; the unit of another
// currency there is reported. A unit is what stands between the amount's last digit and
// the end, or between the start (or the sign) and the first digit, sign or separator,
// blanks aside. Which comes first, sign or unit, spreadsheets differ on: "-5,00 DM",
// "-DM 5,00", "DM -5,00".
std::string_view SpreadsheetCellReader::SkipUnit(std::string_view text, CellAmount& read) {
  std::size_t lastDigit = text.size();
  while (lastDigit > 0 && !IsDigit(text[lastDigit - 1])) --lastDigit;
  if (lastDigit == 0) return text;  // no digit at all: nothing to convert, whatever the unit
  if (lastDigit < text.size()) {
    const std::string_view unit = TrimBlanks(text.substr(lastDigit));
    const CurrencyUnits* currency = CurrencyOf(unit);
    if (currency == nullptr) return text;
    if (!IsCurrency(*currency, fromCode_)) {
      read.foreignUnit = unit;
      return text;
    }
    return TrimBlanks(text.substr(0, lastDigit));
  }
  const std::size_t signLength = IsSign(text.front()) ? 1 : 0;
  std::size_t unitEnd = signLength;
  while (!IsDigit(text[unitEnd]) && !IsSign(text[unitEnd]) &&
         !text.substr(unitEnd).starts_with(decimalSeparator_))
    ++unitEnd;
  if (unitEnd == signLength) return text;
  const std::string_view unit = TrimBlanks(text.substr(signLength, unitEnd - signLength));
  const CurrencyUnits* currency = CurrencyOf(unit);
  if (currency == nullptr) return text;
  if (!IsCurrency(*currency, fromCode_)) {
    read.foreignUnit = unit;
    return text;
  }
  if (signLength == 0) return text.substr(unitEnd);
  // The sign before the unit joins the amount after it; two signs stay two, and are refused.
  signed_.clear();
  signed_ += text.front();
  signed_.append(text.substr(unitEnd));
  return signed_;
}

// The amount without its group separators, where they group the integer digits in
// threes; otherwise the amount as it is.
std::string_view SpreadsheetCellReader::Ungrouped(std::string_view amount) {
  if (groupSeparators_[0].empty()) return amount;
  const std::size_t signLength = !amount.empty() && IsSign(amount.front()) ? 1 : 0;
  const std::string_view number = amount.substr(signLength);
  const std::string_view integer = number.substr(0, number.find(decimalSeparator_));
  const std::string_view rest = number.substr(integer.size());
  std::string_view group = groupSeparators_[0];
  if (integer.find(group) == std::string_view::npos) {
    group = groupSeparators_[1];
    if (integer.find(group) == std::string_view::npos) return amount;
  }
  // Another separator among them, or any in the fraction: not a grouping that leaves no doubt.
  for (const std::string_view separator : groupSeparators_) {
    if (rest.find(separator) != std::string_view::npos) return amount;
    if (separator != group && integer.find(separator) != std::string_view::npos) return amount;
  }
  // Built by appends, not by an assign from the view, which GCC 12 takes for an overlapping
  // copy (-Wrestrict).
  ungrouped_.clear();
  if (signLength != 0) ungrouped_ += amount.front();
  std::size_t at = 0;
  for (bool first = true;; first = false) {
    const std::size_t end = std::min(integer.find(group, at), integer.size());
    const std::string_view digits = integer.substr(at, end - at);
    const bool fits =
        first ? !digits.empty() && digits.size() <= 3 && digits.front() != '0' : digits.size() == 3;
    for (const char c : digits) {
      if (!IsDigit(c)) return amount;
    }
    if (!fits) return amount;
    ungrouped_.append(digits);
    if (end == integer.size()) break;
    at = end + group.size();
  }
  ungrouped_.append(rest);
  return ungrouped_;
}

}  // namespace kurswandler::cli
