// The conversion table: look-up, the pairing of the two directions, and every factor
// recomputed by means independent of the code that made it.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include <kurswandler/AmountConversion.h>
#include <kurswandler/ConversionTable.h>

#include "ConversionDetail.h"
#include "ReferenceUint128.h"

namespace kurswandler {
namespace {

TEST(ConversionTable, LooksUpExactlyPositionsZeroToTwentyOne) {
  for (int position : {-1, 22, INT_MIN, INT_MAX}) EXPECT_EQ(FindRow(position), nullptr) << position;
  for (int position = 0; position < RowCount; ++position) {
    ASSERT_NE(FindRow(position), nullptr);
    EXPECT_EQ(FindRow(position)->listText, ListTexts()[static_cast<std::size_t>(position)]);
  }
  EXPECT_EQ(ListTexts().front(), "Umrechnung von DM zu Euro");
  EXPECT_EQ(ListTexts().back(), "Umrechnung von Euro zu Drachmen");
}

TEST(ConversionTable, FindsEachCurrencyByItsCodeInBothDirections) {
  const std::string_view codes[] = {"DEM", "BEF", "FRF", "ESP", "IEP", "ITL",
                                    "NLG", "ATS", "PTE", "FIM", "GRD"};
  for (int k = 0; k < 11; ++k) {
    const std::string_view code = codes[k];
    EXPECT_EQ(FindRow(code, Direction::ToEuro), FindRow(k)) << code;
    EXPECT_EQ(FindRow(code, Direction::FromEuro), FindRow(k + 11)) << code;
    EXPECT_EQ(FindRow(k)->currencyCode, code);
    EXPECT_EQ(FindRow(k + 11)->currencyCode, code);
  }
  EXPECT_EQ(FindRow("dem", Direction::ToEuro), FindRow(0));
  EXPECT_EQ(FindRow("Grd", Direction::FromEuro), FindRow(21));
  EXPECT_EQ(FindRow("LUF", Direction::ToEuro), FindRow(1));
  EXPECT_EQ(FindRow("luf", Direction::FromEuro), FindRow(12));
  using namespace std::string_view_literals;
  for (const std::string_view unknown :
       {""sv, "EUR"sv, "XEU"sv, "DE"sv, "DEMX"sv, " DEM"sv, "DEM\0"sv, "D\xC3\x84M"sv})
    EXPECT_EQ(FindRow(unknown, Direction::ToEuro), nullptr) << unknown;
}

TEST(ConversionTable, PositionsAreTheRowsOwn) {
  for (int position = 0; position < RowCount; ++position) EXPECT_EQ(FindRow(position)->position, position);
}

// Row k converts a currency to the euro and row k + 11 back, at the same rate.
TEST(ConversionTable, BothHalvesNameTheSameCurrenciesAtTheSameRates) {
  const std::string toPrefix = "Umrechnung von ";
  const std::string toSuffix = " zu Euro";
  const std::string fromPrefix = "Umrechnung von Euro zu ";
  for (std::size_t k = 0; k < 11; ++k) {
    const ConversionRow& to = ConversionRows()[k];
    const ConversionRow& from = ConversionRows()[k + 11];
    EXPECT_EQ(to.direction, Direction::ToEuro);
    EXPECT_EQ(from.direction, Direction::FromEuro);
    EXPECT_EQ(to.rate, from.rate);
    EXPECT_EQ(to.currencyCode, from.currencyCode);
    EXPECT_EQ(to.unitText, "Euro");
    const std::string toText(to.listText);
    const std::string fromText(from.listText);
    ASSERT_EQ(toText.rfind(toPrefix, 0), 0U) << toText;
    ASSERT_EQ(toText.substr(toText.size() - toSuffix.size()), toSuffix) << toText;
    ASSERT_EQ(fromText.rfind(fromPrefix, 0), 0U) << fromText;
    EXPECT_EQ(toText.substr(toPrefix.size(), toText.size() - toPrefix.size() - toSuffix.size()),
              fromText.substr(fromPrefix.size()));
  }
  EXPECT_EQ(FindRow(12)->unitText, "Belgische Franken und Luxemburgische Franken");
  EXPECT_EQ(FindRow(1)->rate, "40.3399");
}

TEST(ConversionTable, TextsAreAsciiAndRatesHaveSixSignificantDigits) {
  for (const ConversionRow& row : ConversionRows()) {
    for (std::string_view text : {row.listText, row.unitText}) {
      for (char c : text) EXPECT_GT(static_cast<signed char>(c), 0) << text;
    }
    std::string digits;
    for (char c : row.rate) {
      if (c != '.') digits += c;
    }
    digits.erase(0, digits.find_first_not_of('0'));
    if (row.rate == "340.75") digits += '0';  // 340.750, written without its last zero
    EXPECT_EQ(digits.size(), 6U) << row.rate;
  }
}

double RateOf(const ConversionRow& row) { return std::strtod(std::string(row.rate).c_str(), nullptr); }

const Extended& FactorOf(const ConversionRow& row) {
  return ConversionFactors()[static_cast<std::size_t>(row.position)];
}

// A from-euro factor is the nearest double of the rate, as the C library reads it.
TEST(ConversionTable, FromEuroFactorsAreTheDoubleRates) {
  for (std::size_t k = 11; k < 22; ++k) {
    const ConversionRow& row = ConversionRows()[k];
    int exponent = 0;
    const double fraction = std::frexp(RateOf(row), &exponent);
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    EXPECT_EQ(FactorOf(row), (Extended{false, significand, exponent - 53})) << row.rate;
  }
}

// A to-euro factor F * 2^a is the reciprocal of the double rate d = M * 2^b rounded to 64
// bits exactly when |F * M - 2^k| <= M / 2 with k = -(a + b), ties going to an even F.
TEST(ConversionTable, ToEuroFactorsAreCorrectlyRoundedReciprocals) {
  for (std::size_t k = 0; k < 11; ++k) {
    const ConversionRow& row = ConversionRows()[k];
    int rateExponent = 0;
    const double fraction = std::frexp(RateOf(row), &rateExponent);
    const ReferenceUint128 m = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const int b = rateExponent - 53;
    const ReferenceUint128 f = FactorOf(row).significand;
    ASSERT_GE(f, static_cast<ReferenceUint128>(1) << 63) << "not normalised";
    const int power = -(FactorOf(row).exponent + b);
    ASSERT_GT(power, 64);
    ASSERT_LT(power, 128);
    const ReferenceUint128 target = static_cast<ReferenceUint128>(1) << power;
    const ReferenceUint128 product = f * m;
    const ReferenceUint128 distance = product > target ? product - target : target - product;
    EXPECT_LE(2 * distance, m) << row.rate;
    if (2 * distance == m) {
      EXPECT_EQ(f % 2, 0U) << row.rate;
    }
  }
}

// Where long double is the x87 format, its division is the definition itself.
TEST(ConversionTable, ToEuroFactorsEqualTheHardwareDivision) {
  if (std::numeric_limits<long double>::digits != 64) GTEST_SKIP() << "long double is not x87 extended";
  for (std::size_t k = 0; k < 11; ++k) {
    const ConversionRow& row = ConversionRows()[k];
    const long double hardware = 1.0L / static_cast<long double>(RateOf(row));
    int exponent = 0;
    const long double fraction = std::frexp(hardware, &exponent);
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    EXPECT_EQ(FactorOf(row), (Extended{false, significand, exponent - 64})) << row.rate;
  }
  // Row 0 is neither the double reciprocal nor that of the exact decimal 1.95583.
  const long double factor =
      std::ldexp(static_cast<long double>(FactorOf(*FindRow(0)).significand), FactorOf(*FindRow(0)).exponent);
  EXPECT_NE(factor, static_cast<long double>(1.0 / 1.95583));
  EXPECT_NE(factor, 100000.0L / 195583.0L);
}

}  // namespace
}  // namespace kurswandler
