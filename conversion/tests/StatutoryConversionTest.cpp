// ConvertStatutory against results worked out by hand and with exact rationals: the ties,
// both directions of every currency, the triangulation at several precisions, long
// amounts, the range's ends, the errors; and that the short and the exact path agree.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <kurswandler/StatutoryConversion.h>

namespace {

// Every allocation of the test program, so that a conversion's own can be counted.
std::atomic<long> allocations{0};

}  // namespace

// GCC sees malloc's block freed by a delete that it inlined, not the pair that matches.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace kurswandler {
namespace {

struct Case {
  const char* name;
  std::string_view from;
  std::string_view to;
  std::string_view amount;
  std::optional<int> intermediate;
  bool subunit;
  std::string_view expected;  // with a comma; the count is its digits, the decimals those behind it
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

template <class Row>
std::string NameOf(const testing::TestParamInfo<Row>& row) {
  return row.param.name;
}

MinorUnits ValueOf(std::string_view text) {
  const std::size_t comma = text.find(',');
  std::string digits(text);
  if (comma != std::string_view::npos) digits.erase(comma, 1);
  return {std::stoll(digits),
          comma == std::string_view::npos ? 0 : static_cast<int>(text.size() - comma - 1)};
}

StatutoryResult Convert(const Case& c, std::string_view amount, std::string_view separator = ",") {
  return ConvertStatutory(c.from, c.to, amount, separator, {c.intermediate, c.subunit});
}

class StatutoryResultTest : public testing::TestWithParam<Case> {};

TEST_P(StatutoryResultTest, IsTheStatutoryOne) {
  const Case& c = GetParam();
  const StatutoryResult result = Convert(c, c.amount);
  EXPECT_EQ(result.numberText, c.expected);
  EXPECT_EQ(result.value, ValueOf(c.expected));
}

// The same amount with zeros in front and behind, past the 19 digits of the short path,
// goes the exact way, and must come out the same.
TEST_P(StatutoryResultTest, IsTheSameOnTheExactPath) {
  const Case& c = GetParam();
  std::string padded(c.amount);
  const std::size_t digits = padded.find_first_of("0123456789,");
  padded.insert(digits, "0000000000000000000000");
  const std::size_t last = padded.find_last_of("0123456789,") + 1;
  padded.insert(
      last, padded.find(',') == std::string::npos ? ",000000000000000000000000" : "000000000000000000000000");
  EXPECT_EQ(Convert(c, padded).numberText, c.expected) << padded;
}

const Case Ties[] = {
    // Exactly half-way, all from the euro: each rounds up, away from zero.
    {"HalfOfTheSmallestDmUnit", "EUR", "DEM", "500", std::nullopt, false, "977,92"},
    {"HalfALira", "EUR", "ITL", "50", std::nullopt, false, "96814"},
    {"HalfALiraNegative", "EUR", "ITL", "-50", std::nullopt, false, "-96814"},
    {"HalfOfTheSmallestAtsUnit", "EUR", "ATS", "50", std::nullopt, false, "688,02"},
    {"HalfAPeseta", "EUR", "ESP", "250", std::nullopt, false, "41597"},
    {"HalfABelgianFranc", "EUR", "BEF", "5000", std::nullopt, false, "201700"},
    {"HalfAnIrishPenny", "EUR", "IEP", "1250", std::nullopt, false, "984,46"},
    // Half a cent of the euro: 0,005 EUR is 0,00977915 DM.
    {"HalfACent", "DEM", "EUR", "0,00977915", std::nullopt, false, "0,01"},
    {"HalfACentNegative", "DEM", "EUR", "-0,00977915", std::nullopt, false, "-0,01"},
    {"JustBelowHalfACent", "DEM", "EUR", "0,00977914999999999999999999999", std::nullopt, false, "0,00"},
    // Where the window's result, rounded to the cent, is not the statutory one.
    {"WindowShows0225", "DEM", "EUR", "0,44", std::nullopt, false, "0,22"},
    {"WindowShows42307Point5002", "EUR", "ITL", "21,85", std::nullopt, false, "42307"},
    {"SingleLosesTheCents", "DEM", "EUR", "1000000,01", std::nullopt, false, "511291,89"},
    {"SingleLosesTheUnit", "DEM", "EUR", "16777217", std::nullopt, false, "8578054,84"},
};
INSTANTIATE_TEST_SUITE_P(Ties, StatutoryResultTest, testing::ValuesIn(Ties), NameOf<Case>);

const Case BothDirections[] = {
    {"DemToEuro", "DEM", "EUR", "100", std::nullopt, false, "51,13"},
    {"EuroToDem", "EUR", "DEM", "100", std::nullopt, false, "195,58"},
    {"BefToEuro", "BEF", "EUR", "100", std::nullopt, false, "2,48"},
    {"EuroToBef", "EUR", "BEF", "100", std::nullopt, false, "4034"},
    {"LufToEuro", "luf", "eur", "100", std::nullopt, false, "2,48"},
    {"EuroToLuf", "Eur", "Luf", "100", std::nullopt, false, "4034"},
    {"FrfToEuro", "FRF", "EUR", "100", std::nullopt, false, "15,24"},
    {"EuroToFrf", "EUR", "FRF", "100", std::nullopt, false, "655,96"},
    {"EspToEuro", "ESP", "EUR", "100", std::nullopt, false, "0,60"},
    {"EuroToEsp", "EUR", "ESP", "100", std::nullopt, false, "16639"},
    {"IepToEuro", "IEP", "EUR", "100", std::nullopt, false, "126,97"},
    {"EuroToIep", "EUR", "IEP", "100", std::nullopt, false, "78,76"},
    {"ItlToEuro", "ITL", "EUR", "100", std::nullopt, false, "0,05"},
    {"EuroToItl", "EUR", "ITL", "100", std::nullopt, false, "193627"},
    {"NlgToEuro", "NLG", "EUR", "100", std::nullopt, false, "45,38"},
    {"EuroToNlg", "EUR", "NLG", "100", std::nullopt, false, "220,37"},
    {"AtsToEuro", "ATS", "EUR", "100", std::nullopt, false, "7,27"},
    {"EuroToAts", "EUR", "ATS", "100", std::nullopt, false, "1376,03"},
    {"PteToEuro", "PTE", "EUR", "100", std::nullopt, false, "0,50"},
    {"EuroToPte", "EUR", "PTE", "100", std::nullopt, false, "20048"},
    {"FimToEuro", "FIM", "EUR", "100", std::nullopt, false, "16,82"},
    {"EuroToFim", "EUR", "FIM", "100", std::nullopt, false, "594,57"},
    {"GrdToEuro", "GRD", "EUR", "100", std::nullopt, false, "0,29"},
    {"EuroToGrd", "EUR", "GRD", "100", std::nullopt, false, "34075"},
    // The sub-unit on request, for all but the lira, which had none in use.
    {"EuroToPteSubunit", "EUR", "PTE", "1", std::nullopt, true, "200,48"},
    {"EuroToGrdSubunit", "EUR", "GRD", "1", std::nullopt, true, "340,75"},
    {"EuroToGrdUnit", "EUR", "GRD", "1", std::nullopt, false, "341"},
    {"EuroToBefSubunit", "EUR", "BEF", "1", std::nullopt, true, "40,34"},
    {"EuroToLufSubunit", "EUR", "LUF", "1", std::nullopt, true, "40,34"},
    {"EuroToEspSubunit", "EUR", "ESP", "1", std::nullopt, true, "166,39"},
    {"EuroToItlSubunitStaysUnit", "EUR", "ITL", "1", std::nullopt, true, "1936"},
    {"SubunitChangesNothingForDm", "EUR", "DEM", "1", std::nullopt, true, "1,96"},
    // The same code twice only rounds.
    {"DemToDemRounds", "DEM", "DEM", "1,005", std::nullopt, false, "1,01"},
    {"ItlToItlRounds", "ITL", "ITL", "-0,5", std::nullopt, false, "-1"},
    {"EuroToEuroRounds", "EUR", "EUR", "0,125", std::nullopt, false, "0,13"},
    {"SameCodeIgnoresTheIntermediate", "FRF", "FRF", "2,345", 3, false, "2,35"},
    {"EuroPairIgnoresTheIntermediate", "FRF", "EUR", "100", 3, false, "15,24"},
};
INSTANTIATE_TEST_SUITE_P(BothDirections, StatutoryResultTest, testing::ValuesIn(BothDirections),
                         NameOf<Case>);

// National to national through the euro, unrounded or rounded to 3, 4 or 6 decimals: each
// amount is one where one of the precisions gives another result.
const Case Triangulation[] = {
    {"DemToItl1", "DEM", "ITL", "1", std::nullopt, false, "990"},
    {"DemToItl1At3", "DEM", "ITL", "1", 3, false, "989"},
    {"DemToFrf100", "DEM", "FRF", "100", std::nullopt, false, "335,39"},
    {"DemToFrf100At3", "DEM", "FRF", "100", 3, false, "335,38"},
    {"DemToItl5Point1", "DEM", "ITL", "5,1", std::nullopt, false, "5049"},
    {"DemToItl5Point1At3", "DEM", "ITL", "5,1", 3, false, "5050"},
    {"DemToItl5Point1At4", "DEM", "ITL", "5,1", 4, false, "5049"},
    {"DemToItl5Point1At6", "DEM", "ITL", "5,1", 6, false, "5049"},
    {"DemToItl597", "DEM", "ITL", "597", std::nullopt, false, "591029"},
    {"DemToItl597At3", "DEM", "ITL", "597", 3, false, "591029"},
    {"DemToItl597At4", "DEM", "ITL", "597", 4, false, "591030"},
    {"DemToItl597At6", "DEM", "ITL", "597", 6, false, "591029"},
    {"DemToItl5Pfennig", "DEM", "ITL", "0,05", std::nullopt, false, "49"},
    {"DemToItl5PfennigAt6", "DEM", "ITL", "0,05", 6, false, "50"},
    {"FrfToDem5Centimes", "FRF", "DEM", "0,05", std::nullopt, false, "0,01"},
    {"FrfToDem5CentimesAt3", "FRF", "DEM", "0,05", 3, false, "0,02"},
    {"FrfToDem5CentimesAt4", "FRF", "DEM", "0,05", 4, false, "0,01"},
    {"FrfToDem4922", "FRF", "DEM", "4922", std::nullopt, false, "1467,56"},
    {"FrfToDem4922At4", "FRF", "DEM", "4922", 4, false, "1467,57"},
    {"FrfToDem4922At6", "FRF", "DEM", "4922", 6, false, "1467,56"},
    {"FrfToDem59Point38", "FRF", "DEM", "59,38", std::nullopt, false, "17,70"},
    {"FrfToDem59Point38At6", "FRF", "DEM", "59,38", 6, false, "17,71"},
    // One rate, and yet through the euro: its rounding shows.
    {"BefToLuf633Point5", "BEF", "LUF", "633,5", std::nullopt, false, "634"},
    {"BefToLuf633Point5At3", "BEF", "LUF", "633,5", 3, false, "633"},
    {"BefToLuf633Point5At4", "BEF", "LUF", "633,5", 4, false, "634"},
    {"BefToLuf6075Point5At4", "BEF", "LUF", "6075,5", 4, false, "6075"},
    {"BefToLuf6075Point5At6", "BEF", "LUF", "6075,5", 6, false, "6076"},
    {"BefToLuf308Point5", "BEF", "LUF", "308,5", std::nullopt, false, "309"},
    {"BefToLuf308Point5At6", "BEF", "LUF", "308,5", 6, false, "308"},
    // Past the short path's 12 intermediate decimals.
    {"DemToItlAt20", "DEM", "ITL", "1234567890,123456789012345", 20, false, "1222221138141"},
    {"DemToItlAt100", "DEM", "ITL", "1", 100, false, "990"},
};
INSTANTIATE_TEST_SUITE_P(Triangulation, StatutoryResultTest, testing::ValuesIn(Triangulation), NameOf<Case>);

const Case Amounts[] = {
    {"Zero", "EUR", "DEM", "0", std::nullopt, false, "0,00"},
    {"NegativeZero", "EUR", "DEM", "-0", std::nullopt, false, "0,00"},
    {"NegativeRoundingToZeroHasNoSign", "EUR", "DEM", "-0,001", std::nullopt, false, "0,00"},
    {"NegativeHalfCentGoesDown", "EUR", "EUR", "-0,005", std::nullopt, false, "-0,01"},
    {"Negative", "EUR", "DEM", "-1234,565", std::nullopt, false, "-2414,60"},
    {"NegativeBelowOneShowsItsZero", "EUR", "DEM", "-0,25", std::nullopt, false, "-0,49"},
    {"BlanksSignAndSeparatorAtTheEnd", "EUR", "DEM", " +5,\t", std::nullopt, false, "9,78"},
    {"SeparatorFirst", "EUR", "DEM", ",5", std::nullopt, false, "0,98"},
    {"TwentyFiveDigits", "DEM", "EUR", "1234567890,123456789012345", std::nullopt, false, "631224539,01"},
    {"TwentyFiveDigitsToLire", "EUR", "ITL", "1234567890,123456789012345", std::nullopt, false,
     "2390456768609"},
    {"FortyDigits", "DEM", "EUR", "123456789012345678,1234567890123456789012", std::nullopt, false,
     "63122453900566858,12"},
    {"FortyDigitsBelowOne", "EUR", "ITL", "0,123456789012345678901234567890123456789", std::nullopt, false,
     "239"},
    {"LargestCount", "EUR", "EUR", "92233720368547758,07", std::nullopt, false, "92233720368547758,07"},
    {"SmallestCount", "EUR", "EUR", "-92233720368547758,08", std::nullopt, false, "-92233720368547758,08"},
};
INSTANTIATE_TEST_SUITE_P(Amounts, StatutoryResultTest, testing::ValuesIn(Amounts), NameOf<Case>);

// Of a short amount's conversion, a result of up to 15 bytes is the string's own: nothing
// is allocated, and a longer one allocates the result's text alone.
TEST(StatutoryAllocation, IsTheResultsAlone) {
  for (const auto& table : {std::span<const Case>(Ties), std::span<const Case>(BothDirections),
                            std::span<const Case>(Triangulation), std::span<const Case>(Amounts)}) {
    for (const Case& c : table) {
      if (c.amount.size() > 19) continue;
      const long before = allocations.load();
      const StatutoryResult result = Convert(c, c.amount);
      EXPECT_EQ(allocations.load() - before, result.numberText.size() > 15 ? 1 : 0) << c.name;
    }
  }
}

TEST(StatutoryResultText, UsesTheCallersSeparatorAsItIs) {
  EXPECT_EQ(ConvertStatutory("DEM", "EUR", "0Komma44", "Komma").numberText, "0Komma22");
  EXPECT_EQ(ConvertStatutory("EUR", "DEM", "500\u066b0", "\u066b").numberText, "977\u066b92");
  EXPECT_EQ(ConvertStatutory("EUR", "ITL", "50.5", ".").numberText, "97782");
}

TEST(StatutoryResultText, RendersEveryDecimal) {
  EXPECT_EQ(MinorUnitsToStr({-50, 2}, ","), "-0,50");
  EXPECT_EQ(MinorUnitsToStr({96814, 0}, ","), "96814");
  EXPECT_EQ(MinorUnitsToStr({5, 18}, "."), "0.000000000000000005");
  EXPECT_EQ(MinorUnitsToStr({std::numeric_limits<std::int64_t>::min(), 0}, ","), "-9223372036854775808");
  EXPECT_THROW(static_cast<void>(MinorUnitsToStr({1, 19}, ",")), std::invalid_argument);
  EXPECT_THROW(static_cast<void>(MinorUnitsToStr({1, 2}, "")), Exception);
}

TEST(StatutoryDecimalsTable, IsTheMinorUnitsOrTheSubunit) {
  struct Row {
    std::string_view code;
    int unit;
    int subunit;
  };
  for (const Row& row : {Row{"EUR", 2, 2},
                         {"DEM", 2, 2},
                         {"FRF", 2, 2},
                         {"IEP", 2, 2},
                         {"NLG", 2, 2},
                         {"ATS", 2, 2},
                         {"FIM", 2, 2},
                         {"ITL", 0, 0},
                         {"ESP", 0, 2},
                         {"BEF", 0, 2},
                         {"LUF", 0, 2},
                         {"PTE", 0, 2},
                         {"grd", 0, 2}}) {
    EXPECT_EQ(StatutoryDecimals(row.code), row.unit) << row.code;
    EXPECT_EQ(StatutoryDecimals(row.code, true), row.subunit) << row.code;
  }
  for (const std::string_view code : {"", "XEU", "EURO", "DE", "US$"}) EXPECT_FALSE(StatutoryDecimals(code));
}

struct Refusal {
  const char* name;
  std::string_view from;
  std::string_view to;
  std::string_view amount;
  std::string_view separator;
  std::optional<int> intermediate;
  ErrorKind kind;
  std::string_view message;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class StatutoryRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(StatutoryRefusal, ThrowsItsKindWithItsMessage) {
  const Refusal& c = GetParam();
  try {
    static_cast<void>(ConvertStatutory(c.from, c.to, c.amount, c.separator, {c.intermediate, false}));
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.kind(), c.kind);
    EXPECT_EQ(std::string_view(e.what()), c.message);
  }
}

const Refusal Refusals[] = {
    {"TwoIntermediateDecimals", "DEM", "ITL", "1", ",", 2, ErrorKind::UnusableIntermediatePrecision,
     "Der Euro-Betrag zwischen zwei Waehrungen wird auf mindestens 3 Nachkommastellen gerundet, nicht auf "
     "2."},
    {"NegativeIntermediateDecimals", "DEM", "ITL", "1", ",", -3, ErrorKind::UnusableIntermediatePrecision,
     "Der Euro-Betrag zwischen zwei Waehrungen wird auf mindestens 3 Nachkommastellen gerundet, nicht auf "
     "-3."},
    {"TooManyIntermediateDecimals", "DEM", "ITL", "1", ",", 101, ErrorKind::UnusableIntermediatePrecision,
     "Der Euro-Betrag zwischen zwei Waehrungen wird auf hoechstens 100 Nachkommastellen gerundet, nicht auf "
     "101."},
    {"UnknownCode", "XYZ", "EUR", "1", ",", std::nullopt, ErrorKind::UnknownCurrency,
     "Unbekannte Waehrung 'XYZ' (bekannt sind EUR, DEM, BEF, LUF, FRF, ESP, IEP, ITL, NLG, ATS, PTE, FIM, "
     "GRD)."},
    {"UnknownTargetCode", "EUR", "DEMARK", "1", ",", std::nullopt, ErrorKind::UnknownCurrency,
     "Unbekannte Waehrung 'DEMARK' (bekannt sind EUR, DEM, BEF, LUF, FRF, ESP, IEP, ITL, NLG, ATS, PTE, FIM, "
     "GRD)."},
    {"CodeBeforePrecisionBeforeAmount", "XYZ", "ITL", "abc", ",", 2, ErrorKind::UnknownCurrency,
     "Unbekannte Waehrung 'XYZ' (bekannt sind EUR, DEM, BEF, LUF, FRF, ESP, IEP, ITL, NLG, ATS, PTE, FIM, "
     "GRD)."},
    {"Letters", "DEM", "EUR", "abc", ",", std::nullopt, ErrorKind::UnreadableAmount,
     "'abc' ist kein gueltiger Betrag."},
    {"Empty", "DEM", "EUR", "", ",", std::nullopt, ErrorKind::UnreadableAmount,
     "'' ist kein gueltiger Betrag."},
    {"Exponent", "DEM", "EUR", "1e5", ",", std::nullopt, ErrorKind::UnreadableAmount,
     "'1e5' ist kein gueltiger Betrag."},
    {"GroupSeparator", "DEM", "EUR", "1.000,50", ",", std::nullopt, ErrorKind::UnreadableAmount,
     "'1.000,50' ist kein gueltiger Betrag."},
    {"ResultPastTheCount", "EUR", "EUR", "92233720368547758,08", ",", std::nullopt,
     ErrorKind::AmountOutOfRange, "Das Ergebnis der Umrechnung von '92233720368547758,08' ist zu gross."},
    {"ResultPastTheCountToLire", "EUR", "ITL", "4763478000000000", ",", std::nullopt,
     ErrorKind::AmountOutOfRange, "Das Ergebnis der Umrechnung von '4763478000000000' ist zu gross."},
    {"FortyDigitsToLire", "EUR", "ITL", "123456789012345678,1234567890123456789012", ",", std::nullopt,
     ErrorKind::AmountOutOfRange,
     "Das Ergebnis der Umrechnung von '123456789012345678,123456789012345678901...' ist zu gross."},
    {"AHundredDigits", "ITL", "IEP",
     "1000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000",
     ",", std::nullopt, ErrorKind::AmountOutOfRange,
     "Das Ergebnis der Umrechnung von '1000000000000000000000000000000000000000...' ist zu gross."},
    {"EmptySeparator", "DEM", "EUR", "1", "", std::nullopt, ErrorKind::UnusableSeparator,
     "Das Dezimaltrennzeichen '' ist nicht verwendbar."},
};
INSTANTIATE_TEST_SUITE_P(Refusals, StatutoryRefusal, testing::ValuesIn(Refusals), NameOf<Refusal>);

// The smallest factor, lire to Irish pence, still gives a result that fits from an amount
// of 22 digits: the exact path's limit on the integer digits refuses nothing that fits.
TEST(StatutoryRange, TheLongestAmountThatFits) {
  EXPECT_EQ(ConvertStatutory("ITL", "IEP", "226000000000000000000", ",").numberText, "91923886648039787,84");
  EXPECT_THROW(static_cast<void>(ConvertStatutory("ITL", "IEP", "227000000000000000000", ",")), Exception);
}

// A megabyte of fraction digits is read to its last digit, which decides here.
TEST(StatutoryRange, EveryDigitOfALongAmountCounts) {
  const std::string below = "0,00977914" + std::string(1 << 20, '9');
  EXPECT_EQ(ConvertStatutory("DEM", "EUR", below, ",").numberText, "0,00");
  EXPECT_EQ(ConvertStatutory("DEM", "EUR", "0,00977915" + std::string(1 << 20, '0') + "1", ",").numberText,
            "0,01");
}

}  // namespace
}  // namespace kurswandler
