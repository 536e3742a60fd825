// kurswandler-cli: converts amounts, given as arguments or one per line on standard
// input, in the direction that a pair of currency codes picks; one output line each.
#include <clocale>
#include <cstdint>
#include <string>
#include <string_view>

#include <kurswandler/AmountConversion.h>
#include <kurswandler/StatutoryConversion.h>
#include <kurswandler/Version.h>

#include "CommandLine.h"
#include "StandardStreams.h"

namespace kurswandler::cli {
namespace {

constexpr int ExitConverted = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

// The decimal point of the C library's LC_NUMERIC as the environment sets it, which is
// what command-line tools read and write numbers with. One category naming a locale that
// is not installed makes the C library refuse them all; LC_NUMERIC alone is then still
// taken. Without any, "C" stays.
std::string LocaleSeparator() {
  if (std::setlocale(LC_ALL, "") == nullptr) std::setlocale(LC_NUMERIC, "");
  const char* point = std::localeconv()->decimal_point;
  return point != nullptr ? point : ".";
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

int ReportUsageError(std::string_view message) {
  WriteError(std::string(ProgramName) + ": " + std::string(message) + "\nHilfe: " + std::string(ProgramName) +
             " --help\n");
  return ExitUsage;
}

// The unit text of a statutory result: the window's name of the target currency.
std::string_view StatutoryUnitText(std::string_view code) {
  const ConversionRow* row = FindRow(code, Direction::FromEuro);
  return row != nullptr ? row->unitText : FindRow(0)->unitText;
}

class Converter {
 public:
  Converter(const Conversion& conversion, std::string_view separator, Output& output)
      : conversion_(conversion),
        unitText_(conversion.statutory ? StatutoryUnitText(conversion.toCode) : conversion.row->unitText),
        separator_(separator),
        output_(output) {
    statutoryOptions_.intermediateDecimals = conversion.intermediateDecimals;
    statutoryOptions_.subunitDecimals = conversion.subunitDecimals;
  }

  // Writes the result's line, or an empty line and the message, which names the line of
  // standard input it came from (0 for an argument).
  bool Convert(std::string_view amount, std::uint64_t lineNumber) {
    try {
      if (conversion_.statutory) {
        output_.Append(
            ConvertStatutory(conversion_.fromCode, conversion_.toCode, amount, separator_, statutoryOptions_)
                .numberText);
      } else {
        output_.Append(ConvertAmount(*conversion_.row, amount, separator_).numberText);
      }
      if (conversion_.withUnit) {
        output_.Append("\t");
        output_.Append(unitText_);
      }
      output_.Append("\n");
      return true;
    } catch (const Exception& error) {
      output_.Append("\n");
      // The results before it go out first, so that a terminal shows both in order.
      output_.Flush();
      const std::string where = lineNumber == 0 ? "" : "Zeile " + std::to_string(lineNumber) + ": ";
      WriteError(where + error.what() + "\n");
      return false;
    }
  }

 private:
  const Conversion& conversion_;
  std::string_view unitText_;
  StatutoryOptions statutoryOptions_;
  std::string_view separator_;
  Output& output_;
};

int ConvertStandardInput(Converter& converter, Output& output) {
  LineReader reader(0, output);
  std::string_view line;
  std::uint64_t number = 0;
  bool allConverted = true;
  while (reader.Next(line)) {
    ++number;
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

int Run(int argc, const char* const* argv) {
  const std::string localeSeparator = LocaleSeparator();
  const Request request = ParseCommandLine(argc, argv);
  if (const auto* error = std::get_if<UsageError>(&request)) return ReportUsageError(error->message);
  Output output(1);
  if (std::holds_alternative<ShowHelp>(request)) {
    output.Append(HelpText(localeSeparator));
  } else if (std::holds_alternative<ShowVersion>(request)) {
    output.Append(std::string(ProgramName) + " " KURSWANDLER_VERSION " (Umrechnungskern " +
                  KURSWANDLER_CONVERSION_VERSION_STRING ")\n");
  } else {
    const Conversion& conversion = std::get<Conversion>(request);
    const std::string separator = conversion.separator.value_or(localeSeparator);
    if (!IsUsableSeparator(separator)) {
      return ReportUsageError(
          SeparatorRefusal(separator) +
          (conversion.separator ? "" : " Es ist das der Locale; --separator=SEP waehlt ein anderes."));
    }
    Converter converter(conversion, separator, output);
    int status = ExitConverted;
    if (conversion.amounts.empty()) {
      status = ConvertStandardInput(converter, output);
    } else {
      for (const std::string_view amount : conversion.amounts) {
        if (!converter.Convert(amount, 0)) status = ExitFailed;
      }
    }
    output.Flush();
    return status;
  }
  output.Flush();
  return ExitConverted;
}

}  // namespace
}  // namespace kurswandler::cli

int main(int argc, char** argv) {
  using namespace kurswandler::cli;
  PrepareStandardInput();
  try {
    return Run(argc, argv);
  } catch (const StreamError& error) {
    WriteError(std::string(ProgramName) + ": " + error.message + "\n");
    return ExitFailed;
  } catch (const std::exception& error) {
    // Out of memory, for a line longer than the memory holds: a failure, said as one.
    WriteError(ProgramName);
    WriteError(": ");
    WriteError(error.what());
    WriteError("\n");
    return ExitFailed;
  }
}
