// An amount as a spreadsheet exports its cell, read back to the plain amount that the
// window reads: grouped digits, a pair of quotes, no-break spaces, the currency's unit.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kurswandler::cli {

struct CellAmount {
  // The plain amount, for the conversion; valid until the next Read. What the cell holds
  // beyond the plain syntax that is not one of the forms below stays in it, so that the
  // conversion refuses it.
  std::string_view amount;
  // Set when the cell carries the unit of a currency other than FROM's: the unit as
  // written, and the cell without its blanks and quotes, for the message.
  std::string_view foreignUnit;
  std::string_view cell;
};

class SpreadsheetCellReader {
 public:
  // `fromCode` is FROM's ISO 4217 code in capitals ("EUR" too); `groupSeparator` the
  // locale's (empty for none), ignored where it could be taken for the decimal separator.
  SpreadsheetCellReader(std::string_view fromCode, std::string_view decimalSeparator,
                        std::string_view groupSeparator);

  // Blanks (space, tab, U+00A0, U+202F) around the cell and around a pair of double
  // quotes, which may enclose it, are dropped; so is FROM's unit before the amount (after
  // its sign, if any) or after it. Group separators are dropped where they stand between
  // groups of exactly three digits in the integer part, the first group one to three
  // digits that do not start with 0: "1.234,56" and "12.345" under de_DE, never "99.99".
  CellAmount Read(std::string_view cell);

 private:
  std::string_view SkipUnit(std::string_view text, CellAmount& read);
  std::string_view Ungrouped(std::string_view amount);

  std::string_view fromCode_;
  std::string_view decimalSeparator_;
  // The locale's group separator and the one that stands for it in other programs
  // (U+2019 and the apostrophe, U+202F and U+00A0); empty when there is none.
  std::array<std::string_view, 2> groupSeparators_;
  std::string signed_;  // a sign before the unit, joined to the amount after it
  std::string ungrouped_;
};

}  // namespace kurswandler::cli
