// What the command line asks for: the conversion row picked by the two currency codes,
// the options, and the amounts given as arguments.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <kurswandler/ConversionTable.h>

namespace kurswandler::cli {

inline constexpr std::string_view ProgramName = "kurswandler-cli";

struct ShowHelp {};
struct ShowVersion {};

struct Conversion {
  // The window's arithmetic: the row the pair picks. Null with --amtlich.
  const ConversionRow* row = nullptr;
  // --amtlich: the statutory conversion between any two of the 13 codes.
  bool statutory = false;
  // FROM's code in capitals, as --amtlich converts from it and the messages about a cell's
  // unit name it ("LUF" stays LUF); TO's as typed.
  std::string fromCode;
  std::string_view toCode;
  std::optional<int> intermediateDecimals;  // --zwischenstellen=N
  bool subunitDecimals = false;             // --unterstellen
  bool withUnit = false;
  // --streng: every amount in the window's plain syntax, no spreadsheet cell.
  bool strict = false;
  // Nothing when no --separator was given: the locale's separator holds then. Not yet
  // checked, as the locale's is not either.
  std::optional<std::string> separator;
  // With none, the amounts come from standard input, one per line.
  std::vector<std::string_view> amounts;
};

// A command line that cannot be run; the message is German and names what was wrong.
struct UsageError {
  std::string message;
};

using Request = std::variant<ShowHelp, ShowVersion, Conversion, UsageError>;

// Options may stand anywhere before "--"; after it every argument is an amount. An
// argument that starts with "-" and a digit (or anything else than a letter or a second
// "-") is an amount, so that "-5" needs no "--".
Request ParseCommandLine(int argc, const char* const* argv);

// The text of --help, which names the separator that amounts are read and written with
// when --separator is not given.
std::string HelpText(std::string_view localeSeparator);

}  // namespace kurswandler::cli
