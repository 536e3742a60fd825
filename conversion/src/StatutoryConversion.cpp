// The statutory conversion: the amount's exact decimal value times a ratio of integers
// (a six-digit rate and powers of ten), rounded half away from zero once per step, on
// integers only; an amount is never held in a binary fraction.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include <kurswandler/StatutoryConversion.h>

#include "BigInteger.h"
#include "DecimalSyntax.h"
#include "Messages.h"
#include "Powers.h"
#include "SignificantDigits.h"
#include "WideInteger.h"

namespace kurswandler {
namespace {

constexpr std::size_t CurrencyCount = 13;
constexpr std::size_t Euro = 0;
constexpr std::array<std::string_view, CurrencyCount> Codes = {
    "EUR", "DEM", "BEF", "LUF", "FRF", "ESP", "IEP", "ITL", "NLG", "ATS", "PTE", "FIM", "GRD"};

// ISO 4217's minor units of 2001, but the peseta rounded to the unit (Spain's Ley 46/1998,
// art. 11), as the escudo and the drachma were in payments; the sub-unit on request.
constexpr std::array<int, CurrencyCount> UnitDecimals = {2, 2, 0, 0, 2, 0, 2, 0, 2, 2, 0, 2, 0};
constexpr std::array<int, CurrencyCount> SubunitDecimals = {2, 2, 2, 2, 2, 2, 2, 0, 2, 2, 2, 2, 2};

// A rate as the integer of its six significant digits and the place of its decimal point:
// 1.95583 is 195583 / 10^5. The euro's own is 1.
struct Rate {
  std::uint64_t digits = 1;
  int decimals = 0;
};

// From the conversion table's rate texts, so that the two arithmetics share one set of rates.
std::array<Rate, CurrencyCount> ReadRates() {
  std::array<Rate, CurrencyCount> rates{};
  for (std::size_t i = Euro + 1; i < CurrencyCount; ++i) {
    const std::string_view text = FindRow(Codes[i], Direction::ToEuro)->rate;
    Rate rate{0, 0};
    bool afterPoint = false;
    for (const char c : text) {
      if (c == '.') {
        afterPoint = true;
        continue;
      }
      rate.digits = rate.digits * 10 + static_cast<std::uint64_t>(c - '0');
      if (afterPoint) ++rate.decimals;
    }
    rates[i] = rate;
  }
  return rates;
}

const std::array<Rate, CurrencyCount>& Rates() {
  static const std::array<Rate, CurrencyCount> rates = ReadRates();
  return rates;
}

// A code's three bytes as one word with bit 5 of each set: that makes a capital letter
// small and leaves a small one as it is, and no other byte becomes a letter, so that the
// word of a code in any letter case is that of its small letters, found among the 13 with
// a comparison of words each (this runs twice in every conversion).
constexpr std::uint32_t CodeWord(std::string_view code) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) |
          static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 8 |
          static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 16) |
         0x202020U;
}

constexpr std::array<std::uint32_t, CurrencyCount> CodeWords = [] {
  std::array<std::uint32_t, CurrencyCount> words{};
  for (std::size_t i = 0; i < CurrencyCount; ++i) words[i] = CodeWord(Codes[i]);
  return words;
}();

std::optional<std::size_t> FindCurrency(std::string_view code) {
  if (code.size() != 3) return std::nullopt;
  const std::uint32_t word = CodeWord(code);
  for (std::size_t i = 0; i < CurrencyCount; ++i) {
    if (CodeWords[i] == word) return i;
  }
  return std::nullopt;
}

// std::to_string would put a table of the standard library's among the shared library's
// exported symbols.
std::string IntegerText(int value) {
  std::string digits;
  auto magnitude = static_cast<unsigned>(value < 0 ? -static_cast<long long>(value) : value);
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  return value < 0 ? "-" + digits : digits;
}

[[noreturn]] void ThrowUnusablePrecision(int decimals) {
  const bool tooFew = decimals < SmallestIntermediateDecimals;
  throw Exception(ErrorKind::UnusableIntermediatePrecision,
                  "Der Euro-Betrag zwischen zwei Waehrungen wird auf " +
                      std::string(tooFew ? "mindestens " : "hoechstens ") +
                      IntegerText(tooFew ? SmallestIntermediateDecimals : LargestIntermediateDecimals) +
                      " Nachkommastellen gerundet, nicht auf " + IntegerText(decimals) + ".");
}

constexpr std::uint64_t PowerOfTen(int exponent) { return PowersOfTen64[static_cast<std::size_t>(exponent)]; }

constexpr int LargestPowerOfTen = static_cast<int>(PowersOfTen64.size()) - 1;

// One conversion step: the value times numerator * 10^up / (denominator * 10^down),
// rounded to an integer, half away from zero. Every step rounds its own exact quotient
// once: the statute rounds the result, and the euro amount between two national
// currencies only where the caller asks for it.
struct Step {
  std::uint64_t numerator = 1;
  int up = 0;
  std::uint64_t denominator = 1;
  int down = 0;
};

constexpr Step MakeStep(std::uint64_t numerator, std::uint64_t denominator, int exponent) {
  return {numerator, std::max(exponent, 0), denominator, std::max(-exponent, 0)};
}

struct Plan {
  Step first;
  std::optional<Step> second;  // from the rounded euro amount on
};

// National to euro divides by the rate, euro to national multiplies by it (never by an
// inverse rate), and national to national goes through the euro.
Plan MakePlan(std::size_t from, std::size_t to, std::optional<int> intermediate, int decimals) {
  const Rate& source = Rates()[from];
  const Rate& target = Rates()[to];
  if (from == to) return {MakeStep(1, 1, decimals), std::nullopt};
  if (from == Euro) return {MakeStep(target.digits, 1, decimals - target.decimals), std::nullopt};
  if (to == Euro) return {MakeStep(1, source.digits, source.decimals + decimals), std::nullopt};
  if (!intermediate) {
    return {MakeStep(target.digits, source.digits, source.decimals + decimals - target.decimals),
            std::nullopt};
  }
  return {MakeStep(1, source.digits, source.decimals + *intermediate),
          MakeStep(target.digits, 1, decimals - target.decimals - *intermediate)};
}

// Rounding half away from zero is floor(x + 1/2) on the magnitude. For x = a / b, with b a
// whole number, that is floor((floor(2a / b) + 1) / 2): 2a / b and its floor lie below
// the same next integer, and adding one and halving cannot pass an integer between them.
// floor(2a / b) is floor(floor(2a) / b), so of a fraction only floor(2a) counts, and
// floor(floor(y / c) / d) is floor(y / cd), so a divisor can be taken in parts.
constexpr std::uint64_t HalveRounded(std::uint64_t doubled) { return (doubled >> 1) + (doubled & 1U); }

// Up to 12 intermediate decimals every factor and divisor below stays within 64 bits and
// every dividend within 128: 2 * 10^(6 + 12) and 2 * 10^6 * 10^8 factors, 19-digit amounts.
constexpr int ShortIntermediateDecimals = 12;

// A step on the amount digits * 10^-fractionDigits, digits below 10^19: one
// 64-by-64-bit product and one division, two where the divisor passes 64 bits. Nothing
// when the result does not fit 64 bits.
std::optional<std::uint64_t> ShortStep(std::uint64_t digits, int fractionDigits, const Step& step) {
  const int shift = step.up - fractionDigits;
  const std::uint64_t factor = 2 * step.numerator * (shift >= 0 ? PowerOfTen(shift) : 1);
  int down = step.down + (shift < 0 ? -shift : 0);
  Uint128 dividend = MultiplyFull(digits, factor);
  if (down > LargestPowerOfTen || step.denominator > UINT64_MAX / PowerOfTen(down)) {
    const int first = std::min(down, LargestPowerOfTen);
    dividend = DivideWide(dividend, PowerOfTen(first)).quotient;
    down -= first;
  }
  const std::uint64_t divisor = step.denominator * PowerOfTen(down);
  if (!(dividend.high < divisor)) return std::nullopt;
  return HalveRounded(DivideNarrow(dividend, divisor).quotient);
}

// The exact path, for any number of digits: the integer digits (at most MaxWholeDigits
// of them once leading zeros are gone) and the fraction digits, in a big integer that
// holds the largest value it meets (22 + 6 + 100 digits, times 2 * 10^6).
constexpr std::size_t MaxWholeDigits = 22;

void AppendDigits(BigInteger& value, std::string_view digits) {
  while (!digits.empty()) {
    const std::size_t count = std::min<std::size_t>(digits.size(), 19);
    std::uint64_t chunk = 0;
    for (std::size_t i = 0; i < count; ++i) chunk = chunk * 10 + static_cast<std::uint64_t>(digits[i] - '0');
    value.MultiplyAdd(PowersOfTen64[count], chunk);
    digits.remove_prefix(count);
  }
}

void AppendZeros(BigInteger& value, int count) {
  for (; count >= 19; count -= 19) value.MultiplyAdd(PowerOfTen(19), 0);
  if (count > 0) value.MultiplyAdd(PowerOfTen(count), 0);
}

// floor(factor * 0.d1d2...dn), from the last digit to the first, as a product is written
// by hand: the carry out of the first digit is the integer part. Every digit can matter
// (a long tail may end exactly on a half), so none is dropped; the carry stays below the
// factor.
std::uint64_t FloorTimesFraction(std::string_view digits, std::uint64_t factor) {
  std::uint64_t carry = 0;
  for (std::size_t i = digits.size(); i > 0; --i)
    carry = (static_cast<std::uint64_t>(digits[i - 1] - '0') * factor + carry) / 10;
  return carry;
}

// floor((floor(value / (denominator * 10^down)) + 1) / 2), by divisors below 2^32:
// floor(floor(x / a) / b) is floor(x / ab).
void DivideAndHalve(BigInteger& value, const Step& step) {
  if (step.denominator != 1) value.DivideSmall(static_cast<std::uint32_t>(step.denominator));
  int down = step.down;
  for (; down >= 9; down -= 9) value.DivideSmall(1'000'000'000U);
  if (down > 0) value.DivideSmall(static_cast<std::uint32_t>(PowerOfTen(down)));
  value.MultiplyAdd(1, 1);
  value.DivideSmall(2);
}

struct ExactDecimal {
  std::string_view whole;     // integer digits, without leading zeros
  std::string_view fraction;  // all fraction digits
};

// The first `up` fraction digits join the integer digits (zeros where there are fewer);
// of the rest only floor(2 * numerator * rest) counts.
BigInteger ExactStep(const ExactDecimal& amount, const Step& step) {
  BigInteger value;
  AppendDigits(value, amount.whole);
  const std::size_t taken = std::min(amount.fraction.size(), static_cast<std::size_t>(step.up));
  AppendDigits(value, amount.fraction.substr(0, taken));
  AppendZeros(value, step.up - static_cast<int>(taken));
  const std::uint64_t factor = 2 * step.numerator;
  value.MultiplyAdd(factor, FloorTimesFraction(amount.fraction.substr(taken), factor));
  DivideAndHalve(value, step);
  return value;
}

// The second step starts from an integer: the rounded euro amount.
void ExactStep(BigInteger& value, const Step& step) {
  AppendZeros(value, step.up);
  value.MultiplyAdd(2 * step.numerator, 0);
  DivideAndHalve(value, step);
}

std::optional<std::uint64_t> ToUint64(const BigInteger& value) {
  if (value.BitLength() > 64) return std::nullopt;
  return value.Low128().low;
}

// The magnitude of the result, or nothing when it passes 64 bits.
std::optional<std::uint64_t> ConvertExact(const DecimalNumber& number, const Plan& plan) {
  ExactDecimal amount{
      number.digitsText.substr(0, static_cast<std::size_t>(number.integerDigits)),
      number.digitsText.substr(number.digitsText.size() - static_cast<std::size_t>(number.fractionDigits))};
  amount.whole.remove_prefix(SkipZeros(amount.whole));
  // From 10^22 on no result fits: the smallest factor, lire to Irish pence, is above 0.04.
  if (amount.whole.size() > MaxWholeDigits) return std::nullopt;
  BigInteger value = ExactStep(amount, plan.first);
  if (plan.second) ExactStep(value, *plan.second);
  return ToUint64(value);
}

std::optional<std::uint64_t> ConvertShort(const DecimalNumber& number, const Plan& plan) {
  const std::optional<std::uint64_t> first =
      ShortStep(number.value, static_cast<int>(number.fractionDigits), plan.first);
  if (!first || !plan.second) return first;
  return ShortStep(*first, 0, *plan.second);
}

// "00" to "99": two digits for one division by a hundred.
constexpr std::array<char, 200> DigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// The last `count` digits of `value`, leading zeros included, written backwards from
// `end`; `value` keeps the digits above them. Returns where they start.
char* WriteLastDigits(char* end, std::uint64_t& value, int count) {
  char* out = end;
  for (; count >= 2; count -= 2, value /= 100) {
    const std::size_t pair = 2 * static_cast<std::size_t>(value % 100);
    *--out = DigitPairs[pair + 1];
    *--out = DigitPairs[pair];
  }
  if (count == 1) {
    *--out = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return out;
}

// All digits of `value`, at least one.
char* WriteDigits(char* end, std::uint64_t value) {
  char* out = end;
  while (value >= 100) out = WriteLastDigits(out, value, 2);
  return WriteLastDigits(out, value, value >= 10 ? 2 : 1);
}

// Written backwards, ending at `end`: exactly `decimals` fraction digits after the
// separator, the integer digits (at least one), the sign. Returns where the text starts.
char* RenderMinorUnits(MinorUnits value, std::string_view separator, char* end) {
  const bool negative = value.count < 0;
  std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value.count) : static_cast<std::uint64_t>(value.count);
  char* out = end;
  if (value.decimals > 0) {
    out = WriteLastDigits(out, magnitude, value.decimals);
    // The first and the last byte without a call: nearly every separator is one or two
    // bytes wide, and the loop between them is for the rare longer one.
    out -= separator.size();
    out[0] = separator.front();
    for (std::size_t i = 1; i + 1 < separator.size(); ++i) out[i] = separator[i];
    out[separator.size() - 1] = separator.back();
  }
  out = WriteDigits(out, magnitude);
  if (negative) *--out = '-';
  return out;
}

// A sign, 19 digits, a leading zero and 18 decimals at the most.
constexpr std::size_t MaxDigitsLength = 39;

std::string MinorUnitsText(MinorUnits value, std::string_view separator) {
  char buffer[MaxDigitsLength + 25];
  if (separator.size() > sizeof buffer - MaxDigitsLength) {  // no locale has one this long
    std::string text(MaxDigitsLength + separator.size(), '\0');
    char* const end = text.data() + text.size();
    text.erase(0, static_cast<std::size_t>(RenderMinorUnits(value, separator, end) - text.data()));
    return text;
  }
  char* const end = buffer + sizeof buffer;
  const char* start = RenderMinorUnits(value, separator, end);
  return {start, static_cast<std::size_t>(end - start)};
}

// The count with its sign, or nothing outside the signed 64-bit range.
std::optional<std::int64_t> SignedCount(bool negative, std::uint64_t magnitude) {
  const std::uint64_t limit = (std::uint64_t{1} << 63) - (negative ? 0U : 1U);
  if (magnitude > limit) return std::nullopt;
  // Unsigned to signed wraps in C++20, which gives -2^63 its place too.
  return static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
}

}  // namespace

std::optional<int> StatutoryDecimals(std::string_view currencyCode, bool subunitDecimals) noexcept {
  const std::optional<std::size_t> index = FindCurrency(currencyCode);
  if (!index) return std::nullopt;
  return (subunitDecimals ? SubunitDecimals : UnitDecimals)[*index];
}

StatutoryResult ConvertStatutory(std::string_view fromCode, std::string_view toCode,
                                 std::string_view amountText, std::string_view decimalSeparator,
                                 const StatutoryOptions& options) {
  if (!IsUsableSeparator(decimalSeparator)) Throw(Fault::UnusableSeparator, decimalSeparator);
  const std::optional<std::size_t> from = FindCurrency(fromCode);
  if (!from) Throw(Fault::UnknownCurrency, fromCode);
  const std::optional<std::size_t> to = FindCurrency(toCode);
  if (!to) Throw(Fault::UnknownCurrency, toCode);
  const std::optional<int> intermediate = options.intermediateDecimals;
  if (intermediate &&
      (*intermediate < SmallestIntermediateDecimals || *intermediate > LargestIntermediateDecimals))
    ThrowUnusablePrecision(*intermediate);
  const int decimals = (options.subunitDecimals ? SubunitDecimals : UnitDecimals)[*to];
  const Plan plan = MakePlan(*from, *to, intermediate, decimals);

  const std::optional<DecimalNumber> number = ScanDecimal(amountText, decimalSeparator);
  if (!number) Throw(Fault::UnreadableAmount, amountText);
  std::optional<std::uint64_t> magnitude;
  // Up to 19 digits, the digits are one 64-bit integer, which the reading has ready.
  if (number->integerDigits + number->fractionDigits <= FastDigits &&
      (!plan.second || *intermediate <= ShortIntermediateDecimals))
    magnitude = ConvertShort(*number, plan);
  // Where the short path would pass its 64 bits, the exact one decides.
  if (!magnitude) magnitude = ConvertExact(*number, plan);
  const std::optional<std::int64_t> count =
      magnitude ? SignedCount(number->negative, *magnitude) : std::nullopt;
  if (!count) Throw(Fault::ResultTooLarge, amountText);
  StatutoryResult result{MinorUnitsText({*count, decimals}, decimalSeparator), {*count, decimals}};
  return result;
}

std::string MinorUnitsToStr(MinorUnits value, std::string_view decimalSeparator) {
  if (!IsUsableSeparator(decimalSeparator)) Throw(Fault::UnusableSeparator, decimalSeparator);
  if (value.decimals < 0 || value.decimals > 18)
    throw std::invalid_argument("kurswandler::MinorUnitsToStr: decimals outside 0..18");
  return MinorUnitsText(value, decimalSeparator);
}

}  // namespace kurswandler
