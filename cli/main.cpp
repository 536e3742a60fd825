// kurswandler-cli: converts amounts, given as arguments or one per line on standard
// input, in the direction that a pair of currency codes picks; one output line each.
#include <charconv>
#include <climits>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include <kurswandler/AmountConversion.h>
#include <kurswandler/StatutoryConversion.h>
#include <kurswandler/Version.h>

#include "CommandLine.h"
#include "SpreadsheetCell.h"
#include "StandardStreams.h"

namespace kurswandler::cli {
namespace {

constexpr int ExitConverted = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

// The numbers of the C library's LC_NUMERIC as the environment sets it, which is what
// command-line tools read and write numbers with.
struct LocaleNumbers {
  std::string decimalSeparator = ".";
  std::string groupSeparator;  // empty where the locale groups no digits
  // The locale that the environment named for LC_NUMERIC and the C library could not
  // load, and the variable that named it; "C" holds then.
  std::string missing;
  std::string_view variable;
};

// One category naming a locale that is not installed makes the C library refuse them all;
// LC_NUMERIC alone is then still taken. Without any, "C" stays.
LocaleNumbers ReadLocale() {
  LocaleNumbers numbers;
  if (std::setlocale(LC_ALL, "") == nullptr && std::setlocale(LC_NUMERIC, "") == nullptr) {
    // The C library's order: LC_ALL over LC_NUMERIC over LANG, an empty one not counting.
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
      const char* value = std::getenv(variable);
      if (value != nullptr && *value != '\0') {
        numbers.missing = value;
        numbers.variable = variable;
        break;
      }
    }
  }
  const std::lconv* format = std::localeconv();
  if (format->decimal_point != nullptr) numbers.decimalSeparator = format->decimal_point;
  const char* grouping = format->grouping;
  if (format->thousands_sep != nullptr && grouping != nullptr && grouping[0] > 0 && grouping[0] != CHAR_MAX)
    numbers.groupSeparator = format->thousands_sep;
  return numbers;
}

// Said once, as bash and perl say it: amounts are read otherwise than the user may think.
std::string MissingLocaleWarning(const LocaleNumbers& numbers) {
  return std::string(ProgramName) + ": Warnung: Die Locale " + QuoteForMessage(numbers.missing) + " (" +
         std::string(numbers.variable) + ") laesst sich nicht laden; es gilt das Dezimaltrennzeichen " +
         QuoteForMessage(numbers.decimalSeparator) + " (--separator=SEP waehlt ein anderes).\n";
}

// The library's own words for a separator it refuses, which quote the separator safely.
std::string SeparatorRefusal(std::string_view separator) {
  try {
    static_cast<void>(CurrToStr(Currency{}, separator));
  } catch (const Exception& error) {
    return error.what();
  }
  return {};
}

int ReportUsageError(Output& errors, std::string_view message) {
  errors.Append(std::string(ProgramName) + ": " + std::string(message) +
                "\nHilfe: " + std::string(ProgramName) + " --help\n");
  return ExitUsage;
}

// The unit text of a statutory result: the window's name of the target currency.
std::string_view StatutoryUnitText(std::string_view code) {
  const ConversionRow* row = FindRow(code, Direction::FromEuro);
  return row != nullptr ? row->unitText : FindRow(0)->unitText;
}

// A failed line costs what a converted one does: no exception (but with --amtlich, whose
// conversion reports failures only by one), and, where messages need not show as they
// come, no write of its own.
class Converter {
 public:
  Converter(const Conversion& conversion, std::string_view separator, std::string_view groupSeparator,
            Output& output, Output& errors)
      : conversion_(conversion),
        unitText_(conversion.statutory ? StatutoryUnitText(conversion.toCode) : conversion.row->unitText),
        separator_(separator),
        cells_(conversion.fromCode, separator, groupSeparator),
        output_(output),
        errors_(errors),
        errorsAsTheyCome_(ErrorsShowAsTheyCome()) {
    statutoryOptions_.intermediateDecimals = conversion.intermediateDecimals;
    statutoryOptions_.subunitDecimals = conversion.subunitDecimals;
  }

  // Writes the result's line, or an empty line and the message, which names the line of
  // standard input it came from (0 for an argument).
  bool Convert(std::string_view text, std::uint64_t lineNumber) {
    std::string_view amount = text;
    if (!conversion_.strict) {
      const CellAmount cell = cells_.Read(text);
      if (!cell.foreignUnit.empty()) {
        return Fail(lineNumber, QuoteForMessage(cell.cell) + ": " + std::string(cell.foreignUnit) +
                                    " passt nicht zu " + conversion_.fromCode + ".");
      }
      amount = cell.amount;
    }
    if (conversion_.statutory) return ConvertStatutoryAmount(amount, lineNumber);
    const auto outcome = TryConvertAmount(*conversion_.row, amount, separator_);
    if (const auto* failure = std::get_if<ConversionFailure>(&outcome))
      return Fail(lineNumber, failure->message);
    WriteResult(std::get<ConversionResult>(outcome).numberText);
    return true;
  }

 private:
  bool ConvertStatutoryAmount(std::string_view amount, std::uint64_t lineNumber) {
    try {
      WriteResult(
          ConvertStatutory(conversion_.fromCode, conversion_.toCode, amount, separator_, statutoryOptions_)
              .numberText);
      return true;
    } catch (const Exception& error) {
      return Fail(lineNumber, error.what());
    }
  }

  void WriteResult(std::string_view numberText) {
    output_.Append(numberText);
    if (conversion_.withUnit) {
      output_.Append("\t");
      output_.Append(unitText_);
    }
    output_.Append("\n");
  }

  bool Fail(std::uint64_t lineNumber, std::string_view message) {
    output_.Append("\n");
    // On a terminal the results before it go out first, so that it shows both in order.
    if (errorsAsTheyCome_) output_.Flush();
    if (lineNumber != 0) {
      char digits[24];
      const auto written = std::to_chars(digits, digits + sizeof digits, lineNumber);
      errors_.Append("Zeile ");
      errors_.Append(std::string_view(digits, static_cast<std::size_t>(written.ptr - digits)));
      errors_.Append(": ");
    }
    errors_.Append(message);
    errors_.Append("\n");
    if (errorsAsTheyCome_) errors_.Flush();
    return false;
  }

  const Conversion& conversion_;
  std::string_view unitText_;
  StatutoryOptions statutoryOptions_;
  std::string_view separator_;
  SpreadsheetCellReader cells_;
  Output& output_;
  Output& errors_;
  bool errorsAsTheyCome_;
};

// UTF-8's byte-order mark, which spreadsheets and Windows editors write at a file's start.
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

int ConvertStandardInput(Converter& converter, Output& output, Output& errors) {
  LineReader reader(0, output, errors);
  std::string_view line;
  std::uint64_t number = 0;
  bool allConverted = true;
  while (reader.Next(line)) {
    ++number;
    if (number == 1 && line.starts_with(ByteOrderMark)) line.remove_prefix(ByteOrderMark.size());
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A blank cell of a column stays blank.
    if (line.empty()) {
      output.Append("\n");
      continue;
    }
    allConverted &= converter.Convert(line, number);
  }
  return allConverted ? ExitConverted : ExitFailed;
}

int RunConversion(const Conversion& conversion, const LocaleNumbers& locale, Output& output, Output& errors) {
  const std::string separator = conversion.separator.value_or(locale.decimalSeparator);
  if (!IsUsableSeparator(separator)) {
    return ReportUsageError(
        errors,
        SeparatorRefusal(separator) +
            (conversion.separator ? "" : " Es ist das der Locale; --separator=SEP waehlt ein anderes."));
  }
  Converter converter(conversion, separator, locale.groupSeparator, output, errors);
  int status = ExitConverted;
  if (conversion.amounts.empty()) {
    status = ConvertStandardInput(converter, output, errors);
  } else {
    for (const std::string_view amount : conversion.amounts) {
      if (!converter.Convert(amount, 0)) status = ExitFailed;
    }
  }
  output.Flush();
  return status;
}

int Run(int argc, const char* const* argv, Output& errors) {
  const LocaleNumbers locale = ReadLocale();
  const Request request = ParseCommandLine(argc, argv);
  if (const auto* error = std::get_if<UsageError>(&request)) return ReportUsageError(errors, error->message);
  const auto* conversion = std::get_if<Conversion>(&request);
  // Before anything else, where the locale's separator is used: for amounts, or named in the help.
  const bool usesLocaleSeparator =
      conversion != nullptr ? !conversion->separator : std::holds_alternative<ShowHelp>(request);
  if (!locale.missing.empty() && usesLocaleSeparator) {
    errors.Append(MissingLocaleWarning(locale));
    errors.Flush();
  }
  Output output(1);
  if (conversion != nullptr) return RunConversion(*conversion, locale, output, errors);
  if (std::holds_alternative<ShowHelp>(request)) {
    output.Append(HelpText(locale.decimalSeparator));
  } else {
    output.Append(std::string(ProgramName) + " " KURSWANDLER_VERSION " (Umrechnungskern " +
                  KURSWANDLER_CONVERSION_VERSION_STRING ")\n");
  }
  output.Flush();
  return ExitConverted;
}

}  // namespace
}  // namespace kurswandler::cli

int main(int argc, char** argv) {
  using namespace kurswandler::cli;
  PrepareStandardInput();
  Output errors(2, Output::Failures::Ignored);
  int status = ExitFailed;
  try {
    status = Run(argc, argv, errors);
  } catch (const StreamError& error) {
    errors.Append(std::string(ProgramName) + ": " + error.message + "\n");
  } catch (const std::exception& error) {
    // Out of memory, for a line longer than the memory holds: a failure, said as one.
    errors.Append(ProgramName);
    errors.Append(": ");
    errors.Append(error.what());
    errors.Append("\n");
  }
  errors.Flush();
  return status;
}
