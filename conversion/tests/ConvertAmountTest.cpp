// ConvertAmount against worked results: every rounding step, the accepted number syntax,
// and the errors with their messages.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>

#include <kurswandler/AmountConversion.h>

#include "ConversionDetail.h"
#include "Utf8Check.h"

namespace kurswandler {
namespace {

// One case for ConvertAmount with a comma as separator. The texts are views of string literals, so
// a case owns nothing and can be copied freely.
struct Expected {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores
  // and must be unique within its table; GoogleTest refuses the suite otherwise.
  const char* name;
  // Row of the conversion table: 0 to 10 convert to the euro, 11 to 21 from it, so a currency's
  // two rows lie 11 apart.
  int position;
  std::string_view amount;
  // The result with at most four decimals and without trailing zeros: 45,3780 is written as
  // 45,378, and a whole number such as 193627 has no separator at all.
  std::string_view number;
  std::string_view unit;
};

// Test names carry the row's name; the default would print the row's bytes.
void PrintTo(const Expected& c, std::ostream* os) { *os << c.name; }

// Holds no state of its own. It exists so that one test body can run over both tables below.
class ConvertAmountResult : public testing::TestWithParam<Expected> {};

// The expected texts follow from rounding in several steps, not from the exact product. For
// example 9375 * 1,95583 is 18335,90625, a count of 183359062,5 ten-thousandths; the tie goes to
// the even count, which gives 18335,9062. In the same way 3125 gives 6111,96875 and goes up to
// 6111,9688, since 61119688 is the even neighbour there.
TEST_P(ConvertAmountResult, MatchesTheReferenceArithmetic) {
  const Expected& c = GetParam();
  const std::optional<ConversionResult> result = ConvertAmount(c.position, c.amount, ",");
  // ASSERT, not EXPECT: the lines after it dereference the optional, which is undefined when it is
  // empty.
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->numberText, c.number);
  EXPECT_EQ(result->unitText, c.unit);
}

// The results for "1" and "100" at every position, which pin down all 22 factors.
constexpr Expected OneAndHundred[] = {
    {"DmToEuro1", 0, "1", "0,5113", "Euro"},
    {"DmToEuro100", 0, "100", "51,1292", "Euro"},
    {"BefToEuro1", 1, "1", "0,0248", "Euro"},
    {"BefToEuro100", 1, "100", "2,4789", "Euro"},
    {"FrfToEuro1", 2, "1", "0,1524", "Euro"},
    {"FrfToEuro100", 2, "100", "15,2449", "Euro"},
    {"EspToEuro1", 3, "1", "0,006", "Euro"},
    {"EspToEuro100", 3, "100", "0,601", "Euro"},
    {"IepToEuro1", 4, "1", "1,2697", "Euro"},
    {"IepToEuro100", 4, "100", "126,9738", "Euro"},
    {"ItlToEuro1", 5, "1", "0,0005", "Euro"},
    {"ItlToEuro100", 5, "100", "0,0516", "Euro"},
    {"NlgToEuro1", 6, "1", "0,4538", "Euro"},
    {"NlgToEuro100", 6, "100", "45,378", "Euro"},
    {"AtsToEuro1", 7, "1", "0,0727", "Euro"},
    {"AtsToEuro100", 7, "100", "7,2673", "Euro"},
    {"PteToEuro1", 8, "1", "0,005", "Euro"},
    {"PteToEuro100", 8, "100", "0,4988", "Euro"},
    {"FimToEuro1", 9, "1", "0,1682", "Euro"},
    {"FimToEuro100", 9, "100", "16,8188", "Euro"},
    {"GrdToEuro1", 10, "1", "0,0029", "Euro"},
    {"GrdToEuro100", 10, "100", "0,2935", "Euro"},
    {"EuroToDm1", 11, "1", "1,9558", "DM"},
    {"EuroToDm100", 11, "100", "195,583", "DM"},
    {"EuroToBef1", 12, "1", "40,3399", "Belgische Franken und Luxemburgische Franken"},
    {"EuroToBef100", 12, "100", "4033,99", "Belgische Franken und Luxemburgische Franken"},
    {"EuroToFrf1", 13, "1", "6,5596", "Franzoesische Franken"},
    {"EuroToFrf100", 13, "100", "655,957", "Franzoesische Franken"},
    {"EuroToEsp1", 14, "1", "166,386", "Spanische Peseten"},
    {"EuroToEsp100", 14, "100", "16638,6", "Spanische Peseten"},
    {"EuroToIep1", 15, "1", "0,7876", "Irische Pfund"},
    {"EuroToIep100", 15, "100", "78,7564", "Irische Pfund"},
    {"EuroToItl1", 16, "1", "1936,27", "Italienische Lire"},
    {"EuroToItl100", 16, "100", "193627", "Italienische Lire"},
    {"EuroToNlg1", 17, "1", "2,2037", "Niederlaendische Gulden"},
    {"EuroToNlg100", 17, "100", "220,371", "Niederlaendische Gulden"},
    {"EuroToAts1", 18, "1", "13,7603", "Oesterreichische Schilling"},
    {"EuroToAts100", 18, "100", "1376,03", "Oesterreichische Schilling"},
    {"EuroToPte1", 19, "1", "200,482", "Portugiesische Escudos"},
    {"EuroToPte100", 19, "100", "20048,2", "Portugiesische Escudos"},
    {"EuroToFim1", 20, "1", "5,9457", "Finnmark"},
    {"EuroToFim100", 20, "100", "594,573", "Finnmark"},
    {"EuroToGrd1", 21, "1", "340,75", "Griechische Drachmen"},
    {"EuroToGrd100", 21, "100", "34075", "Griechische Drachmen"},
};

// Each row is a trap: the wrong implementation named in the row's name gives another result.
constexpr Expected Traps[] = {
    {"TypicalAmountWithComma", 0, "99,99", "51,1241", "Euro"},
    {"NoGroupingOfLargeResults", 16, "1000", "1936270", "Italienische Lire"},
    {"ZeroShowsNoSeparator", 5, "0", "0", "Euro"},
    {"NegativeKeepsItsSign", 0, "-10", "-5,1129", "Euro"},
    {"NegativeRoundingToZeroShowsNoMinus", 11, "-0,00002", "0", "DM"},
    {"NarrowedToSingleNotDouble", 11, "1234567,89", "2414604,887", "DM"},
    {"NarrowedToSingleSmallAmount", 21, "4,01", "1366,4076", "Griechische Drachmen"},
    {"IntegerAbove2To24BecomesEven", 11, "16777217", "32813382,3693", "DM"},
    {"TieOfCountRoundsDownToEven", 11, "9375", "18335,9062", "DM"},
    {"TieOfCountRoundsUpToEven", 11, "3125", "6111,9688", "DM"},
    {"TieOfCountFromReciprocalFactor", 0, "7830,96", "4003,9062", "Euro"},
    {"ScaledInExtendedNotDoubleDm", 11, "5", "9,7791", "DM"},
    {"ScaledInExtendedNotDoubleBef", 12, "1,5", "60,5099", "Belgische Franken und Luxemburgische Franken"},
    {"ScaledInExtendedNotDoubleIep", 15, "12,5", "9,8445", "Irische Pfund"},
    {"ScaledInExtendedNotDoubleNlg", 17, "35", "77,1299", "Niederlaendische Gulden"},
    {"ProductRoundedTwiceNotOnce", 17, "7935", "17486,4388", "Niederlaendische Gulden"},
    {"DecimalRoundedToExtendedBeforeSingle", 0, "8418691,4999999999999", "4304408,8699", "Euro"},
    {"LongTailStillNarrowsToEvenSingle", 11, "16777217,0000000000001", "32813382,3693", "DM"},
    {"ProductRoundedToDoubleBeforeScaling", 11, "15", "29,3375", "DM"},
    {"FromEuroFactorIsTheDoubleRate", 17, "5", "11,0186", "Niederlaendische Gulden"},
    {"TieOfCountAtDrachmaRoundsToEven", 21, "0,375", "127,7812", "Griechische Drachmen"},
    {"TooSmallForSingleIsZero", 16, "0,000000000000000000000000000000000000000000000000001", "0",
     "Italienische Lire"},
    {"NegativeTooSmallIsZero", 0, "-0,0000000000000000000000000000000000000000000001", "0", "Euro"},
    // The largest single amounts whose count still fits; the next single up is an error.
    {"LargestAmountAtLire", 16, "476347400192", "922337180569763,875", "Italienische Lire"},
    {"LargestNegativeAmountAtLire", 16, "-476347400192", "-922337180569763,875", "Italienische Lire"},
    {"LargestAmountAtIrishPound", 4, "726399564382208", "922337187050459,375", "Euro"},
};

std::string NameOf(const testing::TestParamInfo<Expected>& info) { return info.param.name; }

// The first argument is a prefix that keeps the two runs of the same test apart, so names need to
// be unique only within one table.
INSTANTIATE_TEST_SUITE_P(OneAndHundred, ConvertAmountResult, testing::ValuesIn(OneAndHundred), NameOf);
// An example of what these cases hold fast: 16777217 is 2^24 + 1 and has no single of its own. It
// narrows to the even neighbour 16777216, and that times 1,95583 is 32813382,3693.
INSTANTIATE_TEST_SUITE_P(Traps, ConvertAmountResult, testing::ValuesIn(Traps), NameOf);

// The positions -1 and 22 are the nearest ones outside the table. A readable amount yields an
// empty optional there, while an unreadable one throws, so the amount has to be read before the
// row's absence ends the call.
TEST(ConvertAmount, NoRowYieldsNothingButStillReadsTheAmount) {
  EXPECT_FALSE(ConvertAmount(-1, "5", ",").has_value());
  EXPECT_FALSE(ConvertAmount(22, "5", ",").has_value());
  EXPECT_THROW((void)ConvertAmount(-1, "", ","), Exception);
  EXPECT_THROW((void)ConvertAmount(22, "abc", ","), Exception);
}

// The separator is used for the amount and for the result alike, and no other mark is accepted
// beside it: with a point as separator, a comma in the amount is an error.
TEST(ConvertAmount, SeparatorIsTheCallersForReadingAndWriting) {
  EXPECT_EQ(ConvertAmount(0, "99.99", ".")->numberText, "51.1241");
  EXPECT_THROW((void)ConvertAmount(0, "99,99", "."), Exception);
  const std::string arabic = "\xD9\xAB";  // U+066B, two bytes in UTF-8
  // The separator is a text, not a single char. It has to be matched, skipped and written as a
  // whole, here two bytes at a time.
  EXPECT_EQ(ConvertAmount(0, "99" + arabic + "99", arabic)->numberText, "51" + arabic + "1241");
  EXPECT_THROW((void)ConvertAmount(0, "99\xD9", arabic), Exception);  // half a separator
}

// The value counts ten-thousandths, so 51,1241 is the count 511241. Text and value must come from
// the same rounded count, or a caller that formats the value itself would show another number.
TEST(ConvertAmount, ValueIsTheCountThatTheTextRenders) {
  const std::optional<ConversionResult> result = ConvertAmount(0, "99,99", ",");
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->value, Currency{511241});
  // The text of this result is -922337180569763,875, whose last decimal, a zero, is dropped; the
  // count keeps it and ends in 8750. It lies just inside the 64-bit limit of -9223372036854775808.
  EXPECT_EQ(ConvertAmount(16, "-476347400192", ",")->value.count, -9223371805697638750);
  // The trap cases include zero, negative results and the largest counts, where a second way of
  // formatting would be most likely to differ.
  for (const Expected& c : Traps) {
    const std::optional<ConversionResult> traps = ConvertAmount(c.position, c.amount, ",");
    ASSERT_TRUE(traps.has_value()) << c.name;
    EXPECT_EQ(CurrToStr(traps->value, ","), traps->numberText) << c.name;
  }
}

// The overload that takes a row must agree with the one that takes a position, in all three
// members of the result and for all rows.
TEST(ConvertAmount, ByRowGivesWhatItsPositionGives) {
  for (const ConversionRow& row : ConversionRows()) {
    const ConversionResult byRow = ConvertAmount(row, "1234,5678", ",");
    const std::optional<ConversionResult> byPosition = ConvertAmount(row.position, "1234,5678", ",");
    ASSERT_TRUE(byPosition.has_value());
    EXPECT_EQ(byRow.numberText, byPosition->numberText);
    EXPECT_EQ(byRow.unitText, byPosition->unitText);
    EXPECT_EQ(byRow.value, byPosition->value);
  }
  // A copy is changed, so the table that the other tests read stays as it is. RowCount is the
  // first position past the end. A row with such a position is a caller's error and throws
  // std::invalid_argument, whereas the bare position 22 yields an empty optional.
  ConversionRow stray = *FindRow(0);
  stray.position = RowCount;
  EXPECT_THROW((void)ConvertAmount(stray, "1", ","), std::invalid_argument);
}

// Runs a conversion that is expected to fail and returns the kind of its Exception. An exception
// of another type is not caught here and fails the test that called.
ErrorKind KindOf(int position, std::string_view text, std::string_view separator) {
  try {
    (void)ConvertAmount(position, text, separator);
  } catch (const Exception& e) {
    return e.kind();
  }
  // ADD_FAILURE records the failure and goes on, which a function with a return value needs, as
  // FAIL and ASSERT can only be used where void is returned. The value returned next may happen to
  // equal the expected kind; the recorded failure still counts.
  ADD_FAILURE() << "no exception for '" << text << "' with '" << separator << "'";
  return {};
}

// The three kinds that an amount can cause, with position -1 mixed in to show that reading and
// narrowing report their errors even when there is no row.
TEST(ConvertAmount, ExceptionTellsItsKind) {
  EXPECT_EQ(KindOf(0, "abc", ","), ErrorKind::UnreadableAmount);
  EXPECT_EQ(KindOf(-1, "", ","), ErrorKind::UnreadableAmount);
  EXPECT_EQ(KindOf(0, "1e5", ","), ErrorKind::UnreadableAmount);
  EXPECT_EQ(KindOf(0, "1" + std::string(40, '0'), ","), ErrorKind::AmountOutOfRange);  // read
  // The halfway point between the largest single and 2^128 is
  // 340282356779733661637539395458142568448, one more than this amount. Rounding to extended first
  // lands on that point, and the tie then goes up, out of the range of a single.
  EXPECT_EQ(KindOf(-1, "340282356779733661637539395458142568447", ","),
            ErrorKind::AmountOutOfRange);                                   // single
  // The next single above 476347400192, which is 32768 higher. Times 1936,27 it is about
  // 922337244017459, beyond the largest result of 922337203685477,5807 that a 64-bit count of
  // ten-thousandths can hold.
  EXPECT_EQ(KindOf(16, "476347432960", ","), ErrorKind::AmountOutOfRange);  // result
}

using namespace std::string_view_literals;

// Each separator that could be mistaken for part of an amount, in the reading or in the
// written result; the fault was a plausible wrong number ("05113" for "0,5113").
struct UnusableSeparator {
  const char* name;
  // A string_view rather than a C string, because the NUL case consists of one zero byte that
  // would otherwise read as an empty text.
  std::string_view separator;
};

// The cases with an ordinary comma before, after or around the offending character show that the
// whole separator has to be examined, not only its first or last character.
const UnusableSeparator UnusableSeparators[] = {
    {"Empty", ""},
    {"Digit", "0"},
    {"DigitAfterComma", ",5"},
    {"Plus", "+"},
    {"Minus", "-"},
    {"MinusInside", "\xD9\xAB-"},
    {"Space", " "},
    {"Tab", "\t"},
    {"SpaceAround", " , "},
    {"DigitInside", ",5,"},
    {"NoBreakSpaceInside", ",\xC2\xA0,"},
    {"NoBreakSpace", "\xC2\xA0"},
    {"NarrowNoBreakSpace", "\xE2\x80\xAF"},
    {"LineFeed", "\n"},
    {"CarriageReturnInside", ",\r"},
    {"VerticalTab", "\v"},
    {"FormFeed", "\f"},
    {"NextLine", "\xC2\x85"},
    {"LineSeparator", "\xE2\x80\xA8"},
    {"ParagraphSeparator", "\xE2\x80\xA9"},
    // Not UTF-8, or a control character: the result text would carry it to the terminal.
    {"InvalidByte", "\xFF"},
    {"LoneLeadByte", "\xC3"},
    {"ContinuationBeforeLeadByte", "\x80\xC3"},
    {"LeadByteAfterComma", ",\xC3"},
    {"EncodedSurrogate", "\xED\xA0\x80"},
    {"OverlongSlash", "\xC0\xAF"},
    {"CutThreeByteSequence", "\xE2\x82"},
    {"Nul", "\0"sv},
    {"Escape", "\x1B"},
    {"EscapeAfterComma", ",\x1B[8m"},
    {"Delete", "\x7F"},
    {"ControlSequenceIntroducer", "\xC2\x9B"},
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of its type. Without it a failure would print the raw bytes, some of which are terminal
// controls.
void PrintTo(const UnusableSeparator& c, std::ostream* os) { *os << c.name; }

// Each unusable separator runs as a test of its own, so a failure names the separator at once.
class SeparatorRefused : public testing::TestWithParam<UnusableSeparator> {};

// Refused before the amount is read: even an unreadable amount, or no row, reports the
// separator.
TEST_P(SeparatorRefused, BeforeAnythingIsRead) {
  const std::string_view separator = GetParam().separator;
  EXPECT_FALSE(IsUsableSeparator(separator));
  // Both ends of the table, the first row from the euro, and the nearest position outside on
  // either side.
  for (const int position : {-1, 0, 11, 21, 22}) {
    for (const std::string_view amount : {"1", "abc", ""}) {
      EXPECT_EQ(KindOf(position, amount, separator), ErrorKind::UnusableSeparator)
          << position << " " << amount;
    }
  }
  // The same refusal through the overload that takes a row, which the loop above does not call.
  try {
    (void)ConvertAmount(*FindRow(0), "1", separator);
    // Needed because a call that returned normally would skip the handler and with it all the
    // checks.
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.kind(), ErrorKind::UnusableSeparator);
    // The message repeats the separator, and several of the cases are not valid UTF-8, so this
    // holds only if their bytes are escaped.
    EXPECT_TRUE(IsValidUtf8(e.what()));
  }
  // Formatting can be called without a conversion before it, so CurrToStr has to refuse the
  // separator by itself.
  EXPECT_THROW((void)CurrToStr(Currency{5113}, separator), Exception);
}

std::string SeparatorName(const testing::TestParamInfo<UnusableSeparator>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Unusable, SeparatorRefused, testing::ValuesIn(UnusableSeparators), SeparatorName);

// Some of these share their leading bytes with refused separators: the middle dot begins with 0xC2
// like the no-break space, and E2 80 A4 differs from the line separator E2 80 A8 only in its last
// byte. The decision must therefore rest on the whole character.
TEST(ConvertAmount, UsableSeparatorsIncludeEveryLocalesDecimalMark) {
  // Point, comma, the Arabic decimal separator, the momayyez, and longer texts.
  // Beyond them: a two-byte character behind 0xC2, three and four bytes.
  for (const std::string_view separator :
       {",", ".", "\xD9\xAB", "\xD9\xAC", "'", "::", "\xC2\xB7", "\xE2\x80\xA4", "\xF0\x9F\x92\xB6"}) {
    EXPECT_TRUE(IsUsableSeparator(separator)) << separator;
    // Read and written with it, whether the text is made in one piece or appended.
    const std::string sep(separator);
    EXPECT_EQ(ConvertAmount(0, "99" + sep + "99", separator)->numberText, "51" + sep + "1241") << separator;
  }
}

// One way of writing an amount, always read with a comma as separator.
struct Spelling {
  const char* name;
  std::string_view text;
  std::string_view sameAs;  // empty: the text must be rejected
};

void PrintTo(const Spelling& c, std::ostream* os) { *os << c.name; }

class AmountSpelling : public testing::TestWithParam<Spelling> {};

// Compares what StrToFloat returns, before any narrowing or rounding to four decimals, so a
// difference that would vanish in the shown result still fails here.
TEST_P(AmountSpelling, IsReadOrRejected) {
  const Spelling& c = GetParam();
  // An empty sameAs can serve as the mark for rejection because the empty text is itself no amount
  // and could never stand for an accepted spelling.
  if (c.sameAs.empty()) {
    EXPECT_THROW(StrToFloat(c.text, ","), Exception) << "read: '" << c.text << "'";
  } else {
    EXPECT_EQ(StrToFloat(c.text, ","), StrToFloat(c.sameAs, ","));
  }
}

// Blanks are accepted only around the number, and only as space and tab. Some literals are split
// in two on purpose: in one piece, the digit after \0 or after a hexadecimal escape would be taken
// as part of the escape. The sv suffix keeps embedded zero bytes in the text.
const Spelling Spellings[] = {
    {"BlanksAround", " \t5,5 \t", "5,5"},
    {"LeadingPlus", "+5", "5"},
    {"TrailingSeparator", "5,", "5"},
    {"LeadingSeparator", ",5", "0,5"},
    {"NegativeLeadingSeparator", "-,5", "-0,5"},
    {"LeadingZeros", "000000000000000000000000000099,99", "99,99"},
    {"TrailingZeros", "99,99000000000000000000000000000000", "99,99"},
    {"Empty", "", ""},
    {"OnlyBlanks", "   ", ""},
    {"OnlySeparator", ",", ""},
    {"OnlySign", "-", ""},
    {"SignAfterBlankBetween", "- 5", ""},
    {"TwoSigns", "+-5", ""},
    {"GroupedThousands", "1.000,50", ""},
    {"TwoSeparators", "1,000,5", ""},
    {"Exponent", "1e5", ""},
    {"UpperExponent", "1E5", ""},
    {"Hexadecimal", "0x10", ""},
    {"Infinity", "inf", ""},
    {"NotANumber", "nan", ""},
    {"Letters", "abc", ""},
    {"BlankInside", "5 5", ""},
    {"EmbeddedNul", "5\0"sv, ""},
    {"NulBeforeDigits",
     "\0"
     "5"sv,
     ""},
    {"ArabicIndicDigits", "\xD9\xA1\xD9\xA2", ""},
    {"FullwidthDigit", "\xEF\xBC\x95", ""},
    {"NonBreakingSpaceAround",
     "\xC2\xA0"
     "5",
     ""},
};

std::string SpellingName(const testing::TestParamInfo<Spelling>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Syntax, AmountSpelling, testing::ValuesIn(Spellings), SpellingName);

// The amount and the row are good ones here, so the separator is the only thing that can be
// refused.
std::string MessageOfSeparator(std::string_view separator) {
  try {
    (void)ConvertAmount(0, "1", separator);
  } catch (const Exception& e) {
    return e.what();
  }
  ADD_FAILURE() << "no exception for the separator '" << separator << "'";
  return {};
}

// The counterpart for amounts: the separator is a usable comma, so the message concerns the amount
// or the result.
std::string MessageOf(int position, std::string_view text) {
  try {
    (void)ConvertAmount(position, text, ",");
  } catch (const Exception& e) {
    return e.what();
  }
  ADD_FAILURE() << "no exception for '" << text << "'";
  return {};
}

TEST(ConvertAmountMessage, NamesTheTextInGerman) {
  EXPECT_EQ(MessageOfSeparator("5"), "Das Dezimaltrennzeichen '5' ist nicht verwendbar.");
  // An empty text still gets its quotes, so the message shows that nothing was there.
  EXPECT_EQ(MessageOfSeparator(""), "Das Dezimaltrennzeichen '' ist nicht verwendbar.");
  EXPECT_EQ(MessageOf(0, "abc"), "'abc' ist kein gueltiger Betrag.");
  EXPECT_EQ(MessageOf(0, ""), "'' ist kein gueltiger Betrag.");
}

// Two limits are checked in turn: the amount must fit a single, and the result must fit the 64-bit
// count. Each has its own message.
TEST(ConvertAmountMessage, TooLargeIsAnErrorNeverANumber) {
  // Rounds once to the largest single but twice (via extended) past it.
  EXPECT_EQ(MessageOf(-1, "340282356779733661637539395458142568447"),
            "Der Betrag '340282356779733661637539395458142568447' ist zu gross fuer die Umrechnung.");
  // Without a row there is no result to overflow, so this tests the first limit alone. The same
  // amount with row 21 passes that limit and fails at the second one.
  EXPECT_NO_THROW(
      (void)ConvertAmount(-1, "340282346638528859811704183484516925440", ","));  // the largest single
  EXPECT_THROW((void)ConvertAmount(0, "1" + std::string(100000, '0'), ","), Exception);
  EXPECT_EQ(MessageOf(16, "476347432960"), "Das Ergebnis der Umrechnung von '476347432960' ist zu gross.");
  EXPECT_THROW((void)ConvertAmount(16, "-476347432960", ","), Exception);
  // One single above the largest amount that fits at this row, 726399564382208; the step between
  // singles is 67108864 here.
  EXPECT_THROW((void)ConvertAmount(4, "726399631491072", ","), Exception);
  EXPECT_THROW((void)ConvertAmount(21, "340282346638528859811704183484516925440", ","), Exception);
}

// The message stays short however long the input is, and shortening must not cut through a
// character.
TEST(ConvertAmountMessage, LongOrBrokenTextsAreShortenedAndStayValidUtf8) {
  const std::string paste(30000, '7');
  const std::string pasteMessage = MessageOf(0, paste + "x");
  EXPECT_LT(pasteMessage.size(), 120U);
  EXPECT_NE(pasteMessage.find("'7777777777"), std::string::npos);

  std::string umlauts;
  // Two bytes each, so a cut made by counting bytes could leave half a character at the end.
  for (int i = 0; i < 5000; ++i) umlauts += "\xC3\xA4";  // "ä" as two bytes
  const std::string umlautMessage = MessageOf(0, umlauts);
  EXPECT_TRUE(IsValidUtf8(umlautMessage));
  // Forty characters of two bytes are 80 bytes; quotes, dots and the rest of the sentence add 32,
  // which makes 112.
  EXPECT_LT(umlautMessage.size(), 160U);

  const std::string broken = MessageOf(0, "1\xFF\xC3\0x"sv);
  EXPECT_TRUE(IsValidUtf8(broken));
  // This check alone proves little, since a message handed over as a C string would simply end at
  // a raw NUL. Together with the next one it shows that the NUL was replaced and not just cut off.
  EXPECT_EQ(broken.find('\0'), std::string::npos);
  EXPECT_NE(broken.find("x'"), std::string::npos);  // nothing after the NUL was lost
}

// Each kind of character that a terminal or a text view acts on rather than shows, in a
// text that a message repeats, and what the message shows instead. The fault was an ESC or
// a carriage return that reached the terminal as it was and rewrote what it showed.
struct Quoting {
  const char* name;
  std::string_view text;
  // What stands between the quotes of the message; the test adds the quotes and the sentence
  // around them.
  std::string_view shown;
};

void PrintTo(const Quoting& c, std::ostream* os) { *os << c.name; }

const Quoting Quotings[] = {
    {"TitleAndColour", "\x1b]0;PWNED\x07\x1b[31mrot", "\\x1b]0;PWNED\\x07\\x1b[31mrot"},
    {"CarriageReturnOverwritesTheLine", "x\rZeile 2: 51,1292\x1b[8m", "x\\x0dZeile 2: 51,1292\\x1b[8m"},
    {"BackspaceTabLineFeed", "1\b\t2\n", "1\\x08\\x092\\x0a"},
    {"Nul", "5\0x"sv, "5\\x00x"},
    {"Delete", "5\x7f", "5\\x7f"},
    {"NextLine", "5\xC2\x85", "5\\u0085"},
    {"ControlSequenceIntroducer",
     "\xC2\x9B"
     "31m",
     "\\u009b31m"},
    {"RightToLeftOverride",
     "\xE2\x80\xAE"
     "99,99",
     "\\u202e99,99"},
    {"EmbeddingAndItsEnd",
     "\xE2\x80\xAA"
     "1\xE2\x80\xAC",
     "\\u202a1\\u202c"},
    {"Isolates",
     "\xE2\x81\xA6"
     "1\xE2\x81\xA9",
     "\\u20661\\u2069"},
    {"LineAndParagraphSeparators",
     "1\xE2\x80\xA8"
     "2\xE2\x80\xA9",
     "1\\u20282\\u2029"},
    {"ByteOrderMarkShowsNothing",
     "\xEF\xBB\xBF"
     "1",
     "\\ufeff1"},
    {"InvalidBytes", "1\xFF\xC3", "1\\xff\\xc3"},
    {"EncodedSurrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80"},
    {"OverlongSlash", "\xC0\xAFx", "\\xc0\\xafx"},
    {"CutSequenceAtTheEnd", "5\xE2\x82", "5\\xe2\\x82"},
    {"BackslashDoubledSoNoTextPassesForAnEscape", "\\x1b", "\\\\x1b"},
    {"PrintableTextKept", "5 \xC3\xA4 \xE2\x82\xAC \xC2\xA0 \xD9\xAB \xE2\x80\x8F",
     "5 \xC3\xA4 \xE2\x82\xAC \xC2\xA0 \xD9\xAB \xE2\x80\x8F"},
};

// The texts are all shorter than the forty characters after which a message is shortened, so they
// must appear in full.
class MessageQuoting : public testing::TestWithParam<Quoting> {};

// The same text wherever a message repeats it: the amount's, the separator's (made
// unusable by a digit), the returned failure's, and QuoteForMessage's own.
TEST_P(MessageQuoting, ShowsControlsEscaped) {
  const Quoting& c = GetParam();
  const std::string shown(c.shown);
  EXPECT_EQ(QuoteForMessage(c.text), "'" + shown + "'");
  EXPECT_EQ(MessageOf(0, c.text), "'" + shown + "' ist kein gueltiger Betrag.");
  // The digit is appended at the end because there it cannot complete a cut UTF-8 sequence: '5' is
  // no continuation byte, so the bytes before it are escaped as they are without it.
  EXPECT_EQ(MessageOfSeparator(std::string(c.text) + "5"),
            "Das Dezimaltrennzeichen '" + shown + "5' ist nicht verwendbar.");
  const auto outcome = TryConvertAmount(*FindRow(0), c.text, ",");
  // ASSERT, because std::get on the wrong alternative would throw and hide the real cause.
  ASSERT_TRUE(std::holds_alternative<ConversionFailure>(outcome));
  EXPECT_EQ(std::get<ConversionFailure>(outcome).message, "'" + shown + "' ist kein gueltiger Betrag.");
}

std::string QuotingName(const testing::TestParamInfo<Quoting>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Controls, MessageQuoting, testing::ValuesIn(Quotings), QuotingName);

// The limit counts characters of the input, not what is written for them: forty ESC characters
// become 160 characters of escapes and are still shown whole. The dots appear only when something
// was left out.
TEST(MessageQuoting, ShortensAfterFortyCharactersEscapedOrNot) {
  std::string escapes;
  for (int i = 0; i < 40; ++i) escapes += "\\x1b";
  EXPECT_EQ(QuoteForMessage(std::string(40, '\x1b')), "'" + escapes + "'");
  EXPECT_EQ(QuoteForMessage(std::string(41, '\x1b')), "'" + escapes + "...'");
  // The three-byte override is the fortieth character. It is kept and escaped as one, and the x
  // after it gives way to the dots.
  EXPECT_EQ(QuoteForMessage(std::string(39, '7') + "\xE2\x80\xAE" + "x"),
            "'" + std::string(39, '7') + "\\u202e...'");
}

// What TryConvertAmount returns is what ConvertAmount gives or throws, for every kind of
// outcome.
TEST(TryConvertAmount, ReturnsWhatConvertAmountThrows) {
  // Kept in a variable because the list below holds only a view of it.
  const std::string tooLarge = "1" + std::string(40, '0');
  // Row 16 is there for the amount 476347432960, whose result is too large in lire but fits easily
  // at row 0. The same text thus gives a failure with one row and a result with the other.
  for (const ConversionRow& row : {*FindRow(0), *FindRow(16)}) {
    for (const std::string_view amount :
         {"99,99"sv, "-0,00002"sv, "abc"sv, ""sv, std::string_view(tooLarge), "476347432960"sv, "1\x1b"sv}) {
      // Two usable separators and two that are refused. With the Arabic one, the amounts written
      // with a comma become unreadable, which adds further failures.
      for (const std::string_view separator : {",", "\xD9\xAB", "5", "\xFF"}) {
        // Called outside the try block, so an exception from TryConvertAmount itself is not
        // mistaken for the one expected of ConvertAmount.
        const auto outcome = TryConvertAmount(row, amount, separator);
        try {
          // Whether this call returns or throws decides which alternative the outcome must hold,
          // so no expected values need to be listed.
          const ConversionResult result = ConvertAmount(row, amount, separator);
          ASSERT_TRUE(std::holds_alternative<ConversionResult>(outcome)) << amount;
          EXPECT_EQ(std::get<ConversionResult>(outcome).numberText, result.numberText);
          EXPECT_EQ(std::get<ConversionResult>(outcome).unitText, result.unitText);
          EXPECT_EQ(std::get<ConversionResult>(outcome).value, result.value);
        } catch (const Exception& e) {
          ASSERT_TRUE(std::holds_alternative<ConversionFailure>(outcome)) << amount;
          EXPECT_EQ(std::get<ConversionFailure>(outcome).kind, e.kind()) << amount;
          EXPECT_EQ(std::get<ConversionFailure>(outcome).message, e.what());
        }
      }
    }
  }
  // A bad row is thrown even here and not returned as a failure. It also goes before the amount:
  // "abc" would otherwise come back as an unreadable amount.
  ConversionRow stray = *FindRow(0);
  stray.position = -1;
  EXPECT_THROW((void)TryConvertAmount(stray, "abc", ","), std::invalid_argument);
}

// Guards against a fixed limit on the length of an amount, and against skipping digits once enough
// of them are kept.
TEST(ConvertAmountLongText, ReadsEveryDigitOfAMegabyte) {
  const std::size_t megabyte = 1 << 20;
  // Leading zeros never count as digits.
  EXPECT_EQ(ConvertAmount(11, std::string(megabyte, '0') + "1", ",")->numberText, "1,9558");
  // A tie between two extended values, broken upwards by a digit a megabyte away: only
  // the narrowing to single decides here, so the result equals that of the plain amount.
  EXPECT_EQ(ConvertAmount(11, "1," + std::string(megabyte, '0') + "1", ",")->numberText, "1,9558");
  // A separator followed by nothing but zeros is still zero, and is shown without decimals.
  EXPECT_EQ(ConvertAmount(11, "0," + std::string(megabyte, '0'), ",")->numberText, "0");
  EXPECT_THROW((void)ConvertAmount(11, std::string(megabyte, '9'), ","), Exception);
  // The text must be checked to its very end, where the letter stands. Its digits are also far too
  // large, and the check accepts either kind of Exception.
  EXPECT_THROW((void)ConvertAmount(11, std::string(megabyte, '1') + ",5x", ","), Exception);
}

// The expected values read as significand * 2^exponent: 2^63 with the exponent -63 is 1, and a
// significand one higher is 1 + 2^-63.
TEST(StrToFloat, DigitsBeyondTheKeptOnesBreakTies) {
  // 1 + 2^-64 lies halfway between the extended values 1 and 1 + 2^-63.
  const std::string half = "1,0000000000000000000542101086242752217003726400434970855712890625";
  EXPECT_EQ(StrToFloat(half, ","), (Extended{false, 1ULL << 63, -63}));  // to even: down
  // A single 1 after 500 zeros puts the number just above the halfway point, so it must round up.
  // Ignoring distant digits would leave a tie and round down.
  EXPECT_EQ(StrToFloat(half + std::string(500, '0') + "1", ","), (Extended{false, (1ULL << 63) + 1, -63}));
  // The reverse case: the last digit of the tie is lowered from 5 to 4 and followed by nines. The
  // number stays below halfway however many nines follow, so it must round down.
  EXPECT_EQ(
      StrToFloat("1,0000000000000000000542101086242752217003726400434970855712890624" + std::string(500, '9'),
                 ","),
      (Extended{false, 1ULL << 63, -63}));
}

}  // namespace
}  // namespace kurswandler
