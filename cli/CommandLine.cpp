// Reads the command line into a request; every way it can be wrong is a usage error with
// its own German message (the separator's, like the locale's, is checked where it is used).
#include "CommandLine.h"

#include <kurswandler/AmountConversion.h>
#include <kurswandler/ConversionTable.h>
#include <kurswandler/StatutoryConversion.h>

namespace kurswandler::cli {
namespace {

constexpr std::string_view Euro = "EUR";

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool EqualsIgnoringCase(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 'a' + 'A') : text[i];
    if (c != upper[i]) return false;
  }
  return true;
}

bool IsOption(std::string_view argument) {
  return argument.size() >= 2 && argument[0] == '-' && (argument[1] == '-' || IsAsciiLetter(argument[1]));
}

// The argument quoted as the library quotes what it repeats: a control character in it
// reaches no terminal.
UsageError Naming(std::string_view before, std::string_view text, std::string_view after) {
  return {std::string(before) + QuoteForMessage(text) + std::string(after)};
}

std::string InCapitals(std::string_view code) {
  std::string capitals(code);
  for (char& c : capitals) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return capitals;
}

UsageError UnknownCurrency(std::string_view code) {
  return Naming("Unbekannte Waehrung ", code,
                " (bekannt sind EUR, DEM, BEF, LUF, FRF, ESP, IEP, ITL, NLG, ATS, PTE, FIM, GRD).");
}

// The pair picks the row: the code beside EUR names the currency, EUR's place the direction.
Request PickRow(std::string_view from, std::string_view to, Conversion conversion) {
  for (const std::string_view code : {from, to}) {
    if (!EqualsIgnoringCase(code, Euro) && FindRow(code, Direction::ToEuro) == nullptr)
      return UnknownCurrency(code);
  }
  const bool fromEuro = EqualsIgnoringCase(from, Euro);
  const bool toEuro = EqualsIgnoringCase(to, Euro);
  if (fromEuro == toEuro) {
    return UsageError{fromEuro ? "Nur eine der beiden Waehrungen darf EUR sein."
                               : "Eine der beiden Waehrungen muss EUR sein."};
  }
  conversion.row = fromEuro ? FindRow(to, Direction::FromEuro) : FindRow(from, Direction::ToEuro);
  conversion.fromCode = InCapitals(from);
  return conversion;
}

// Any two of the 13 codes; the euro amount between them can be rounded only where there is
// one, between two national currencies.
Request PickStatutoryPair(std::string_view from, std::string_view to, Conversion conversion) {
  for (const std::string_view code : {from, to}) {
    if (!StatutoryDecimals(code)) return UnknownCurrency(code);
  }
  if (conversion.intermediateDecimals && (EqualsIgnoringCase(from, Euro) || EqualsIgnoringCase(to, Euro)))
    return UsageError{
        "Die Option --zwischenstellen gilt nur zwischen zwei nationalen Waehrungen, nicht mit EUR."};
  conversion.fromCode = InCapitals(from);
  conversion.toCode = to;
  return conversion;
}

// N of --zwischenstellen=N: a whole number the statute allows (at least 3) and that the
// library takes (at most 100).
std::optional<int> ReadIntermediateDecimals(std::string_view text) {
  if (text.empty() || text.size() > 3) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < SmallestIntermediateDecimals || value > LargestIntermediateDecimals) return std::nullopt;
  return value;
}

// The value of an option given as --name=VALUE or as --name VALUE; nothing when it is missing.
std::optional<std::string_view> OptionValue(std::string_view name, int argc, const char* const* argv,
                                            int& i) {
  const std::string_view argument = argv[i];
  if (argument.size() > name.size()) return argument.substr(name.size() + 1);
  if (i + 1 == argc) return std::nullopt;
  return argv[++i];
}

bool IsOptionNamed(std::string_view argument, std::string_view name) {
  return argument == name ||
         (argument.starts_with(name) && argument.size() > name.size() && argument[name.size()] == '=');
}

std::optional<UsageError> ReadStatutoryOption(int argc, const char* const* argv, int& i,
                                              Conversion& conversion) {
  const std::string_view argument = argv[i];
  if (argument == "--amtlich") {
    conversion.statutory = true;
  } else if (argument == "--unterstellen") {
    conversion.subunitDecimals = true;
  } else {
    const std::optional<std::string_view> value = OptionValue("--zwischenstellen", argc, argv, i);
    if (!value) return UsageError{"Der Option --zwischenstellen fehlt die Zahl der Nachkommastellen."};
    conversion.intermediateDecimals = ReadIntermediateDecimals(*value);
    if (!conversion.intermediateDecimals)
      return Naming("Die Option --zwischenstellen erwartet eine ganze Zahl von 3 bis 100, nicht ", *value,
                    ".");
  }
  return std::nullopt;
}

bool IsStatutoryOption(std::string_view argument) {
  return argument == "--amtlich" || argument == "--unterstellen" ||
         IsOptionNamed(argument, "--zwischenstellen");
}

}  // namespace

Request ParseCommandLine(int argc, const char* const* argv) {
  Conversion conversion;
  std::vector<std::string_view> positional;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (optionsEnded || !IsOption(argument)) {
      positional.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help" || argument == "-h") {
      return ShowHelp{};
    } else if (argument == "--version" || argument == "-V") {
      return ShowVersion{};
    } else if (IsStatutoryOption(argument)) {
      if (std::optional<UsageError> error = ReadStatutoryOption(argc, argv, i, conversion)) return *error;
    } else if (argument == "--unit") {
      conversion.withUnit = true;
    } else if (argument == "--streng") {
      conversion.strict = true;
    } else if (IsOptionNamed(argument, "--separator")) {
      const std::optional<std::string_view> separator = OptionValue("--separator", argc, argv, i);
      if (!separator) return UsageError{"Der Option --separator fehlt das Dezimaltrennzeichen."};
      conversion.separator = std::string(*separator);
    } else {
      return Naming("Unbekannte Option ", argument, ".");
    }
  }
  if (positional.size() < 2) return UsageError{"Zwei Waehrungen erwartet: VON und NACH, etwa DEM EUR."};
  conversion.amounts.assign(positional.begin() + 2, positional.end());
  if (conversion.statutory) return PickStatutoryPair(positional[0], positional[1], std::move(conversion));
  if (conversion.intermediateDecimals)
    return UsageError{"Die Option --zwischenstellen gilt nur mit --amtlich."};
  if (conversion.subunitDecimals) return UsageError{"Die Option --unterstellen gilt nur mit --amtlich."};
  return PickRow(positional[0], positional[1], std::move(conversion));
}

std::string HelpText(std::string_view localeSeparator) {
  const std::string separator(localeSeparator);
  return "Aufruf: kurswandler-cli [OPTION...] VON NACH [BETRAG...]\n"
         "Rechnet Betraege zwischen dem Euro und den Waehrungen um, die er abgeloest hat,\n"
         "zu den unwiderruflich festgelegten Kursen.\n"
         "\n"
         "VON und NACH sind Waehrungscodes nach ISO 4217, einer davon EUR, der andere einer\n"
         "von DEM, BEF, LUF, FRF, ESP, IEP, ITL, NLG, ATS, PTE, FIM, GRD (gross oder klein\n"
         "geschrieben; BEF und LUF teilen sich einen Kurs). Ohne BETRAG kommen die Betraege\n"
         "von der Standardeingabe, einer je Zeile. Fuer jeden Betrag erscheint eine Zeile\n"
         "mit dem Ergebnis, auf vier Nachkommastellen gerundet; die Zeile eines Betrags,\n"
         "der sich nicht umrechnen laesst, bleibt leer, und die Meldung dazu geht auf die\n"
         "Standardfehlerausgabe, von der Standardeingabe mit der Nummer der Zeile.\n"
         "\n"
         "Ein Betrag darf aussehen, wie eine Tabellenkalkulation ihn exportiert: mit dem\n"
         "Tausendertrennzeichen der Locale in Dreiergruppen (\"1.234,56\" unter de_DE), in\n"
         "Anfuehrungszeichen, mit der Einheit der Waehrung VON davor oder dahinter\n"
         "(\"99,99 DM\"); die Einheit einer anderen Waehrung ist ein Fehler.\n"
         "\n"
         "Optionen:\n"
         "  --unit            hinter jedem Ergebnis ein Tabulator und die Einheit (\"Euro\")\n"
         "  --separator=SEP   Dezimaltrennzeichen zum Lesen und Schreiben; ohne die Option\n"
         "                    das der Locale (LC_NUMERIC der C-Bibliothek), hier \"" +
         separator +
         "\"\n"
         "  --amtlich         amtlich umrechnen, wie die Euro-Verordnungen es vorschreiben:\n"
         "                    genau, auf den Cent oder die kleinste Einheit der Waehrung\n"
         "                    gerundet; VON und NACH sind dann zwei beliebige der 13 Codes.\n"
         "                    Verbindlich ist dieser Betrag, nicht der vierstellige.\n"
         "  --zwischenstellen=N  mit --amtlich zwischen zwei nationalen Waehrungen den\n"
         "                    Euro-Betrag dazwischen auf N Nachkommastellen runden (N ab 3);\n"
         "                    ohne die Option bleibt er ungerundet\n"
         "  --unterstellen    mit --amtlich PTE, GRD, BEF, LUF und ESP auf zwei\n"
         "                    Nachkommastellen runden statt auf die ganze Einheit\n"
         "  --streng          nur die Schreibweise des Fensters: keine Tausendertrennzeichen,\n"
         "                    keine Anfuehrungszeichen, keine Einheit\n"
         "  -h, --help        diese Hilfe zeigen\n"
         "  -V, --version     die Version zeigen\n"
         "  --                jedes weitere Argument ist ein Betrag\n"
         "\n"
         "Beispiele:\n"
         "  kurswandler-cli DEM EUR 99" +
         separator + "99          ergibt 51" + separator +
         "1241\n"
         "  kurswandler-cli eur frf < euro.txt > francs.txt\n"
         "  kurswandler-cli --amtlich DEM EUR 0" +
         separator + "44 ergibt 0" + separator +
         "22\n"
         "\n"
         "Exit-Status: 0, wenn jeder Betrag umgerechnet wurde; 1, wenn sich einer nicht\n"
         "umrechnen liess oder Lesen oder Schreiben scheiterte; 2 bei falschem Aufruf.\n";
}

}  // namespace kurswandler::cli
