/*
 * Tests format_number, which turns an exact rational or an MPFR float into display text in
 * automatic, scientific, engineering, SI, fixed, percentage and fraction layouts, and also tests
 * its text helpers and the digit generators in detail. Every test starts from european() and
 * changes single fields before each call, so an expectation depends on the fields set earlier in
 * the same test. The helper tests show separate text stages: place_decimal_point and exponent_text
 * build ASCII text with '.', trim_trailing_zeros strips padding, and group_digits adds separators
 * and swaps in the locale's decimal character. long_division is an independent oracle for fixed
 * decimals, and mpfr_get_str is the oracle for detail::decimal_digits and
 * detail::integer_decimal_digits.
 */
#include "tallora-core/format.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/number_fixtures.hpp"
#include "tallora-core/big.hpp"

namespace tallora {
namespace {

using testing::approx;
using testing::q;

// Builds a negative zero as an approximate Number, so the tests can check that a zero's sign never
// reaches the text.
Number negative_zero() {
  Mpfr f(64);
  // A negative sign argument makes this -0 rather than +0.
  mpfr_set_zero(f, -1);
  return Number::approx(f);
}

// Decimal ",", grouping ".", grouping on from 4 digits, N = 10, half-even, no trailing zeros.
DisplaySettings european(OutputFormat format = OutputFormat::Automatic) {
  // Precision 0 gives the ten significant digits the expectations rely on; for example, 1/3 prints
  // as ten threes.
  DisplaySettings s;
  s.precision = 0;
  s.rounding_mode = RoundingMode::HalfEven;
  s.output_format = format;
  s.locale = LocaleSettings{"de-DE", U',', U'.'};
  s.grouping = true;
  s.grouping_style = GroupingStyle::Standard;
  // With a minimum of 4, "1200" becomes "1.200" while "123" is left alone.
  s.grouping_min_digits = 4;
  s.trailing_zeros = false;
  return s;
}

// value is parsed by q, so it may be an integer or "num/den", and it may carry a sign.
struct Case {
  const char* value;  // exact rational
  const char* expected;
};

// Formats every case with the same settings and streams the input on failure, so a failing row can
// be found in the list.
void expect_all(const DisplaySettings& s, std::initializer_list<Case> cases) {
  for (const auto& c : cases) EXPECT_EQ(format_number(q(c.value), s), c.expected) << c.value;
}

TEST(FormatNumber, AutomaticSwitchesToExponentOutsideMinus3ToN) {
  // 1/10000 stays positional and 1/100000 switches to an exponent, while ten integer digits stay
  // positional and eleven switch; 12345678901 rounds to 1234567890 and loses its final zero,
  // giving "1,23456789e10".
  expect_all(european(), {
                             {"1234567", "1.234.567"},
                             {"1234567890", "1.234.567.890"},
                             {"12345678901", "1,23456789e10"},
                             {"-12345678901", "-1,23456789e10"},
                             {"1/10000", "0,0001"},
                             {"1/100000", "1e-5"},
                             {"-1/100000", "-1e-5"},
                             {"1/3", "0,3333333333"},
                             {"2/3", "0,6666666667"},
                             {"-2/3", "-0,6666666667"},
                             {"1200", "1.200"},
                             {"0", "0"},
                             {"5", "5"},
                             // A carry that adds a digit moves 9999999999.5 past N = 10 digits.
                             {"19999999999/2", "1e10"},
                         });
}

TEST(FormatNumber, ZeroHasNoSignAndNoExponent) {
  // Percentage is left out of this loop because its zero keeps the "%" suffix, as checked after
  // the loop.
  for (auto format : {OutputFormat::Automatic, OutputFormat::Scientific, OutputFormat::Engineering, OutputFormat::Si,
                      OutputFormat::Fixed, OutputFormat::Fraction, OutputFormat::MixedFraction}) {
    auto s = european(format);
    // Even with trailing zeros kept, a zero gets no padding, no exponent and no fraction bar.
    s.trailing_zeros = true;
    EXPECT_EQ(format_number(negative_zero(), s), "0");
    EXPECT_EQ(format_number(q("0"), s), "0");
  }
  EXPECT_EQ(format_number(negative_zero(), european(OutputFormat::Percentage)), "0%");
}

TEST(FormatNumber, Scientific) {
  // The mantissa has one digit before the separator, and 1/3 keeps all ten significant digits in
  // "3,333333333e-1".
  expect_all(european(OutputFormat::Scientific), {
                                                     {"1500", "1,5e3"},
                                                     {"1", "1e0"},
                                                     {"-123/1000000", "-1,23e-4"},
                                                     {"1/3", "3,333333333e-1"},
                                                     {"12345678901", "1,23456789e10"},
                                                 });
  auto keep = european(OutputFormat::Scientific);
  keep.trailing_zeros = true;
  // Kept trailing zeros pad the mantissa to ten significant digits.
  EXPECT_EQ(format_number(q("1500"), keep), "1,500000000e3");
}

TEST(FormatNumber, EngineeringExponentIsAMultipleOfThree) {
  // The mantissa has one to three integer digits, so 1/100 is written 10e-3 and not 1e-2.
  expect_all(european(OutputFormat::Engineering), {
                                                      {"12345", "12,345e3"},
                                                      {"123456", "123,456e3"},
                                                      {"123/1000000", "123e-6"},
                                                      {"1/100", "10e-3"},
                                                      {"1/10000", "100e-6"},  // W = -4 gives X = -6
                                                      {"1", "1e0"},
                                                      {"-1500", "-1,5e3"},
                                                      {"1000000000000000000000000000000", "1e30"},
                                                  });
  auto keep = european(OutputFormat::Engineering);
  keep.trailing_zeros = true;
  // Ten significant digits in all: the two integer digits plus eight decimals.
  EXPECT_EQ(format_number(q("12345"), keep), "12,34500000e3");
  keep.precision = 2;  // fewer digits than the integer part needs: padded with zeros
  EXPECT_EQ(format_number(q("12345"), keep), "12e3");
  // 123 rounds to one digit, 1e2, and because 2 is not a multiple of three the exponent becomes 0
  // and the mantissa becomes 100.
  keep.precision = 1;
  EXPECT_EQ(format_number(q("123"), keep), "100e0");
}

TEST(FormatNumber, SiPrefixesInsideMinus24To24) {
  // Only exponents from -24 to 24 get a prefix letter, and 1 gets none; 10^27 and 10^-27 fall back
  // to plain exponents.
  expect_all(european(OutputFormat::Si), {
                                             {"12345", "12,345k"},
                                             {"123/1000000", "123\u00b5"},
                                             {"1", "1"},
                                             {"5/2000", "2,5m"},
                                             {"-47000000", "-47M"},
                                             {"1500000000000000000", "1,5E"},
                                             {"1000000000000000000000000", "1Y"},
                                             {"1/1000000000000000000000000", "1y"},
                                             {"1000000000000000000000000000", "1e27"},
                                             {"1/1000000000000000000000000000", "1e-27"},
                                             {"1000000000000000000000000000000", "1e30"},
                                         });
  DisplaySettings s = european(OutputFormat::Si);
  // Twenty digits show all six digits of 123456.
  s.precision = 20;
  s.grouping_min_digits = 1;  // a prefix letter is not a digit, and at most three digits precede the point
  EXPECT_EQ(format_number(q("123456"), s), "123,456k");
}

TEST(FormatNumber, FixedWithDecimalPlacesRoundsByMode) {
  struct ModeCase {
    const char* value;
    std::uint8_t places;
    const char* half_even;
    const char* half_up;
    const char* toward_zero;
  };
  // Example: 1/8 at two places is the tie 0.125, so half-even keeps the even 2, half-up gives 0.13
  // and toward-zero truncates; -1/1000 rounds to zero in every mode and loses its minus sign.
  const ModeCase cases[] = {
      {"1/8", 2, "0,12", "0,13", "0,12"},
      {"-1/8", 2, "-0,12", "-0,13", "-0,12"},
      {"-1/1000", 2, "0", "0", "0"},
      {"5/2", 0, "2", "3", "2"},
      {"7/2", 0, "4", "4", "3"},
      {"-5/2", 0, "-2", "-3", "-2"},
      {"2469/2", 0, "1.234", "1.235", "1.234"},
      {"1/3", 3, "0,333", "0,333", "0,333"},
      {"2/3", 3, "0,667", "0,667", "0,666"},
      {"1234567891/1000", 2, "1.234.567,89", "1.234.567,89", "1.234.567,89"},
      {"123", 5, "123", "123", "123"},
      // Decimal ties, which no binary float holds: the exact value decides.
      {"1/200", 2, "0", "0,01", "0"},
      {"-1/200", 2, "0", "-0,01", "0"},
      {"3/200", 2, "0,02", "0,02", "0,01"},
      {"1/20", 1, "0", "0,1", "0"},
      {"-2675/1000", 2, "-2,68", "-2,68", "-2,67"},
      {"9995/10000", 3, "1", "1", "0,999"},
      {"-19999/20000", 4, "-1", "-1", "-0,9999"},
      // Wider than machine words: a tie (1.5e-24), and 0.005 give or take 10^-33.
      {"3/2000000000000000000000000", 24, "0,000000000000000000000002", "0,000000000000000000000002",
       "0,000000000000000000000001"},
      {"5000000000000000000000000000001/1000000000000000000000000000000000", 2, "0,01", "0,01", "0"},
      {"4999999999999999999999999999999/1000000000000000000000000000000000", 2, "0", "0", "0"},
      {"-5000000000000000000000000000001/1000000000000000000000000000000000", 2, "-0,01", "-0,01", "0"},
      {"1000000000000000000000000000000000000001/1000000000000000000000000000000000000000", 30, "1", "1", "1"},
      {"999999999999999999999999999999999999999/1000000000000000000000000000000000000000", 30, "1", "1",
       "0,999999999999999999999999999999"},
  };
  // The same settings object is reused, with only the rounding mode changed before each of the
  // three checks.
  for (const auto& c : cases) {
    auto s = european(OutputFormat::Fixed);
    s.decimal_places = c.places;
    s.rounding_mode = RoundingMode::HalfEven;
    EXPECT_EQ(format_number(q(c.value), s), c.half_even) << c.value;
    s.rounding_mode = RoundingMode::HalfUp;
    EXPECT_EQ(format_number(q(c.value), s), c.half_up) << c.value;
    s.rounding_mode = RoundingMode::TowardZero;
    EXPECT_EQ(format_number(q(c.value), s), c.toward_zero) << c.value;
  }
}

TEST(FormatNumber, FixedKeepsTrailingZerosWhenAsked) {
  auto s = european(OutputFormat::Fixed);
  s.decimal_places = 2;
  s.trailing_zeros = true;
  // A value that rounds to zero prints unsigned even with its padding kept.
  EXPECT_EQ(format_number(q("-1/1000"), s), "0,00");
  EXPECT_EQ(format_number(q("5"), s), "5,00");
  EXPECT_EQ(format_number(q("1/20"), s), "0,05");
  // With zero places no decimal separator is written, even though trailing zeros are kept.
  s.decimal_places = 0;
  EXPECT_EQ(format_number(q("5"), s), "5");
}

// num/den (den > 0) to `places` decimals by long division, one digit at a time, rounded by the
// mode from the remainder left after the last digit.
std::string long_division(long num, long den, unsigned places, RoundingMode mode) {
  // The digits are built from the magnitude and the sign is added last, so truncation and ties
  // behave the same for both signs.
  const bool negative = num < 0;
  long rest = negative ? -num : num;
  // The integer part comes first, so the last `places` characters of digits are always the
  // fraction.
  std::string digits = std::to_string(rest / den);
  rest %= den;
  // Each step multiplies the remainder by ten and divides once, which yields the exact next
  // decimal digit.
  for (unsigned k = 0; k < places; ++k) {
    rest *= 10;
    digits += static_cast<char>('0' + rest / den);
    rest %= den;
  }
  // The parity of the last kept digit decides half-even ties.
  const bool odd = (digits.back() - '0') % 2 == 1;
  // Rounds up when the remainder is more than half of den, or exactly half under half-up or after
  // an odd digit; toward-zero never rounds up. Example: 1/8 at 2 places gives "012" with rest 4
  // and den 8, an exact tie, so half-even stays at 0.12.
  const bool up = mode != RoundingMode::TowardZero &&
                  (2 * rest > den || (2 * rest == den && (mode == RoundingMode::HalfUp || odd)));
  // The carry runs right to left, turning each 9 into 0. For 9995/10000 at 3 places the tie after
  // "0999" becomes "1000"; when the carry passes the first digit, a 1 is prepended.
  for (std::size_t j = digits.size(); up && j-- > 0;) {
    if (digits[j] == '9') {
      digits[j] = '0';
      if (j == 0) digits.insert(0, 1, '1');
    } else {
      ++digits[j];
      break;
    }
  }
  // The result always keeps its trailing zeros and uses '.', which is why the test below switches
  // off grouping and trimming.
  std::string text = digits.substr(0, digits.size() - places);
  if (places > 0) text += "." + digits.substr(digits.size() - places);
  // This catches results such as "0.00" from -1/1000, which would otherwise print as "-0.00".
  const bool zero = digits.find_first_not_of('0') == std::string::npos;  // a zero takes no sign
  return negative && !zero ? "-" + text : text;
}

TEST(FormatNumber, EveryDecimalPlaceOfAnExactValueIsRight) {
  // Settings are set to match long_division's plain output: '.', no separators and every trailing
  // zero.
  auto s = european(OutputFormat::Fixed);
  s.grouping = false;
  s.locale.decimal_separator = U'.';
  s.trailing_zeros = true;
  struct Fraction {
    long num, den;
  };
  for (const Fraction f : {Fraction{1, 7}, Fraction{22, 7}, Fraction{-22, 7}, Fraction{-1, 7}, Fraction{3, 16}}) {
    // 255 is the largest value decimal_places can hold, since it is a std::uint8_t.
    for (const unsigned places : {0u, 1u, 3u, 20u, 73u, 74u, 127u, 200u, 255u}) {
      for (const RoundingMode mode : {RoundingMode::HalfEven, RoundingMode::HalfUp, RoundingMode::TowardZero}) {
        s.decimal_places = static_cast<std::uint8_t>(places);
        s.rounding_mode = mode;
        const std::string value = std::to_string(f.num) + "/" + std::to_string(f.den);
        EXPECT_EQ(format_number(q(value.c_str()), s), long_division(f.num, f.den, places, mode))
            << value << " to " << places << " places, mode " << static_cast<int>(mode);
      }
    }
  }
  // The percentage takes the same road, two places further.
  s.decimal_places = 127;
  s.rounding_mode = RoundingMode::HalfEven;
  s.output_format = OutputFormat::Percentage;
  // 1/7 as a percentage is 100/7, so the oracle gets numerator 100 and the "%" is appended.
  EXPECT_EQ(format_number(q("1/7"), s), long_division(100, 7, 127, RoundingMode::HalfEven) + "%");
  s.output_format = OutputFormat::Fixed;
  // Precision does not cap fixed decimals: 255 exact places still match the oracle at precision
  // 50.
  s.precision = 50;
  s.decimal_places = 255;
  EXPECT_EQ(format_number(q("22/7"), s), long_division(22, 7, 255, RoundingMode::HalfEven));
  // Without trailing zeros, 255 zero places collapse to the integer alone.
  s.trailing_zeros = false;
  EXPECT_EQ(format_number(q("1"), s), "1");
  s.trailing_zeros = true;
  EXPECT_EQ(format_number(q("1"), s), "1." + std::string(255, '0'));
}

TEST(FormatNumber, ManyDecimalPlacesOfAnApproximateValueShowItsOwnFloat) {
  auto s = european(OutputFormat::Fixed);
  s.grouping = false;
  s.locale.decimal_separator = U'.';
  s.precision = 10;  // a conversion precision of 66 bits, far fewer than the value's
  s.decimal_places = 150;
  // The 900-bit float nearest 1/3 differs from it only after 270 decimals.
  Mpfr third(900);
  mpfr_set_ui(third, 1, MPFR_RNDN);
  mpfr_div_ui(third, third, 3, MPFR_RNDN);
  EXPECT_EQ(format_number(Number::approx(third), s), "0." + std::string(150, '3'));
  // A float is a binary fraction, and its decimals end: 20 bits of 0.1 are 838861 / 2^23.
  EXPECT_EQ(format_number(approx("0.1", 20), s), "0.10000002384185791015625");
  // 10.000002384185791015625 truncated to 17 places gives 10.00000238418579101.
  s.output_format = OutputFormat::Percentage;
  s.decimal_places = 17;
  s.rounding_mode = RoundingMode::TowardZero;
  EXPECT_EQ(format_number(approx("0.1", 20), s), "10.00000238418579101%");
}

TEST(FormatNumber, FixedWithoutPlacesIsAlwaysPositional) {
  expect_all(european(OutputFormat::Fixed), {
                                                {"100000000000000000000", "100.000.000.000.000.000.000"},
                                                {"12345678901", "12.345.678.900"},
                                                {"1/100000", "0,00001"},
                                                {"1/3", "0,3333333333"},
                                                {"-1/1000000000000", "-0,000000000001"},
                                            });
}

// An approximate value far beyond the exact range would otherwise be written out digit by digit,
// up to about 3 x 10^8 characters: beyond MAX_POSITIONAL_DIGITS positional layouts take an exponent.
TEST(FormatNumber, HugeApproximateValuesTakeAnExponentInPositionalLayouts) {
  // approx builds a float from the text at the given bit precision; these magnitudes are far too
  // large to write positionally.
  auto fixed = european(OutputFormat::Fixed);
  EXPECT_EQ(format_number(approx("1e200000", 245), fixed), "1e200000");
  EXPECT_EQ(format_number(approx("-2.5e-200000", 245), fixed), "-2,5e-200000");
  EXPECT_EQ(format_number(approx("1e300000000", 245), fixed), "1e300000000");
  // Decimal places do not bring back the positional layout for such magnitudes.
  fixed.decimal_places = 2;
  EXPECT_EQ(format_number(approx("1e200000", 245), fixed), "1e200000");
  // The percentage scales first, so the exponent 200000 becomes 200002.
  EXPECT_EQ(format_number(approx("3e200000", 245), european(OutputFormat::Percentage)), "3e200002%");
  EXPECT_EQ(format_number(approx("1e200000", 245), european(OutputFormat::Fraction)), "1e200000");

  // The boundary itself is still written out: 100,000 digits with a separator every three.
  auto plain = european(OutputFormat::Fixed);
  // Grouping is off, so the length counts digits only: 10^99999 has exactly 100000 of them.
  plain.grouping = false;
  const std::string at_limit = format_number(approx("1e99999", 245), plain);
  EXPECT_EQ(at_limit.size(), 100000u);
  EXPECT_EQ(at_limit.substr(0, 10), "1000000000");
  // One more digit, 100001 in all, passes the limit and takes an exponent.
  EXPECT_EQ(format_number(approx("1e100000", 245), plain), "1e100000");
  // 10^-100000 rounds to zero at three places and prints as "0" because trailing zeros are off.
  plain.decimal_places = 3;
  EXPECT_EQ(format_number(approx("1e-100000", 245), plain), "0");
}

TEST(FormatNumber, PercentageMultipliesBy100) {
  // 32/125 is 0.256, which prints as 25.6%; 123456 becomes 12345600 before grouping.
  expect_all(european(OutputFormat::Percentage), {
                                                     {"32/125", "25,6%"},
                                                     {"1/3", "33,33333333%"},
                                                     {"123456", "12.345.600%"},
                                                     {"-1/8", "-12,5%"},
                                                 });
  auto s = european(OutputFormat::Percentage);
  s.decimal_places = 0;
  // With no decimal places, 25.6 rounds to 26.
  EXPECT_EQ(format_number(q("32/125"), s), "26%");
  s.decimal_places = 2;
  s.trailing_zeros = true;
  EXPECT_EQ(format_number(q("1/2"), s), "50,00%");
  s.output_format = OutputFormat::Automatic;  // decimal places belong to fixed and percentage only
  EXPECT_EQ(format_number(q("1/3"), s), "0,3333333333");
}

TEST(FormatNumber, FractionFormats) {
  expect_all(european(OutputFormat::Fraction), {
                                                   {"1234567/2", "1.234.567/2"},
                                                   {"-4", "-4"},
                                                   {"-1234567/1000", "-1.234.567/1.000"},
                                                   {"7/2", "7/2"},
                                               });
  // The sign is written once, before the whole part, and a zero whole part is left out, so -1/3
  // stays "-1/3".
  expect_all(european(OutputFormat::MixedFraction), {
                                                        {"7/2", "3 1/2"},
                                                        {"-7/3", "-2 1/3"},
                                                        {"1/3", "1/3"},
                                                        {"-1/3", "-1/3"},
                                                        {"6", "6"},
                                                        {"-6", "-6"},
                                                        {"12345679/2", "6.172.839 1/2"},
                                                        {"-100001/10000", "-10 1/10.000"},
                                                    });
  // Approximate values are written like "fixed" without decimal places, trailing zeros kept if asked.
  for (auto format : {OutputFormat::Fraction, OutputFormat::MixedFraction}) {
    auto s = european(format);
    s.decimal_places = 2;  // not read by the fraction formats
    EXPECT_EQ(format_number(approx("3.5", 64), s), "3,5");
    // A 100-bit float holds 10^20 exactly, so all 21 digits are written positionally.
    EXPECT_EQ(format_number(approx("1e20", 100), s), "100.000.000.000.000.000.000");
    s.trailing_zeros = true;
    // Kept trailing zeros pad to the ten significant digits.
    EXPECT_EQ(format_number(approx("3.5", 64), s), "3,500000000");
  }
}

TEST(FormatNumber, GroupingStylesAndMinimumDigits) {
  struct GroupCase {
    GroupingStyle style;
    std::uint8_t min_digits;
    const char* value;
    const char* expected;
  };
  // min_digits counts integer digits, so 1234 with a minimum of 5 stays ungrouped. The Indian
  // style groups the last three digits and then pairs, and the fraction "5" after the decimal
  // separator is never grouped.
  const GroupCase cases[] = {
      {GroupingStyle::Standard, 5, "1234", "1234"},
      {GroupingStyle::Standard, 5, "12345", "12.345"},
      {GroupingStyle::Standard, 0, "123", "123"},
      {GroupingStyle::Standard, 1, "1234", "1.234"},
      {GroupingStyle::Indian, 4, "1234567", "12.34.567"},
      {GroupingStyle::Indian, 4, "1234", "1.234"},
      {GroupingStyle::Indian, 4, "123456789", "12.34.56.789"},
      {GroupingStyle::Indian, 4, "12345678", "1.23.45.678"},
      {GroupingStyle::Indian, 1, "123", "123"},
      {GroupingStyle::Indian, 5, "1234", "1234"},
      {GroupingStyle::Indian, 4, "-1234567/2", "-6.17.283,5"},
  };
  for (const auto& c : cases) {
    auto s = european();
    s.grouping_style = c.style;
    s.grouping_min_digits = c.min_digits;
    EXPECT_EQ(format_number(q(c.value), s), c.expected) << c.value;
  }
  auto off = european();
  off.grouping = false;
  // Without grouping, only the decimal separator is localised.
  EXPECT_EQ(format_number(q("12345671/2"), off), "6172835,5");
}

TEST(FormatNumber, MultiByteSeparators) {
  auto s = european(OutputFormat::Fixed);
  s.precision = 20;
  // Each separator is a single code point that takes several bytes in the text; the expected
  // strings spell them with universal character names.
  s.locale = LocaleSettings{"fr-FR", U',', U'\u202f'};
  EXPECT_EQ(format_number(q("2469135/2"), s), "1\u202f234\u202f567,5");
  s.locale = LocaleSettings{"de-CH", U'.', U'\u2019'};
  EXPECT_EQ(format_number(q("2469135/2"), s), "1\u2019234\u2019567.5");
  s.locale = LocaleSettings{"ar-EG", U'\u066b', U'\u066c'};
  // The minus sign stays ASCII even when the locale's separators are not.
  EXPECT_EQ(format_number(q("-2469135/2"), s), "-1\u066c234\u066c567\u066b5");
  s.locale = LocaleSettings{"x", U'\U0001D7CE', U'\U0001F600'};  // four-byte characters
  EXPECT_EQ(format_number(q("2469/2"), s), "1\U0001F600234\U0001D7CE5");
}

TEST(FormatNumber, TrailingZerosInAutomatic) {
  auto s = european();
  s.trailing_zeros = true;
  // All ten significant digits are kept: the leading 0 of 0,5 is not counted, but the four integer
  // digits of 1200 are.
  EXPECT_EQ(format_number(q("1/2"), s), "0,5000000000");
  EXPECT_EQ(format_number(q("1200"), s), "1.200,000000");  // N digits, all kept
  EXPECT_EQ(format_number(q("1/100000"), s), "1,000000000e-5");
}

TEST(FormatNumber, SmallPrecisionRoundingModes) {
  struct PrecisionCase {
    std::uint16_t precision;
    RoundingMode mode;
    const char* value;
    const char* expected;
  };
  // Example: 1/16 is 0.0625, and two digits leave the tie 6|25, so half-even keeps 0,062 and
  // half-up gives 0,063. 2047/2048 is 0.99951171875, above the three-digit half, so it carries to
  // 1.
  const PrecisionCase cases[] = {
      {2, RoundingMode::HalfEven, "1/8", "0,12"},
      {2, RoundingMode::HalfUp, "1/8", "0,13"},
      {2, RoundingMode::TowardZero, "1/8", "0,12"},
      {2, RoundingMode::HalfUp, "-1/8", "-0,13"},
      {2, RoundingMode::HalfEven, "1/16", "0,062"},
      {2, RoundingMode::HalfUp, "1/16", "0,063"},
      {1, RoundingMode::HalfEven, "5/2", "2"},
      {1, RoundingMode::HalfUp, "5/2", "3"},
      {1, RoundingMode::HalfEven, "7/2", "4"},
      {3, RoundingMode::HalfUp, "2047/2048", "1"},
      {3, RoundingMode::HalfEven, "2047/2048", "1"},
      {3, RoundingMode::TowardZero, "2047/2048", "0,999"},
      {2, RoundingMode::HalfUp, "199/2", "1e2"},  // 99.5 carries to 100, past N = 2
      {10, RoundingMode::TowardZero, "2/3", "0,6666666666"},
      {10, RoundingMode::TowardZero, "-2/3", "-0,6666666666"},
      {10, RoundingMode::HalfUp, "2/3", "0,6666666667"},
  };
  for (const auto& c : cases) {
    auto s = european();
    s.precision = c.precision;
    s.rounding_mode = c.mode;
    EXPECT_EQ(format_number(q(c.value), s), c.expected) << c.value << " at " << c.precision;
  }
}

TEST(FormatNumber, LargePrecision) {
  auto s = european();
  s.precision = 60;
  s.grouping = false;
  std::string sevenths;
  for (int k = 0; k < 10; ++k) sevenths += "142857";
  // The 60 digits are ten repeats of 142857, with no rounding carry since the 61st digit is 1.
  EXPECT_EQ(format_number(q("1/7"), s), "0," + sevenths);
  s.precision = 300;
  s.rounding_mode = RoundingMode::HalfUp;  // 301 digits requested from the conversion
  const std::string text = format_number(q("1/3"), s);
  // The length is "0," plus 300 threes; the comma is a single byte.
  EXPECT_EQ(text.size(), 302u);
  EXPECT_EQ(text.substr(0, 6), "0,3333");
}

TEST(FormatNumber, ApproximateValuesAreRoundedToTheWorkingPrecisionFirst) {
  // 2^1025 at 245 bits, 10 digits: 3.595386270e308 (computed independently), trimmed.
  Mpfr f(245);
  mpfr_set_ui_2exp(f, 1, 1025, MPFR_RNDN);
  // The tenth digit of 3595386270 is a zero and is trimmed.
  EXPECT_EQ(format_number(Number::approx(f), european()), "3,59538627e308");
  // A 20-bit float of 0.1 shows its own binary value once enough digits are asked for.
  auto s = european();
  s.precision = 12;
  // 0.10000002384185791015625 at twelve digits rounds down, since the next digit is 1.
  EXPECT_EQ(format_number(approx("0.1", 20), s), "0,100000023842");
  s.trailing_zeros = false;
  s.precision = 2;
  // At two digits the value becomes 0.10 and is trimmed to 0,1.
  EXPECT_EQ(format_number(approx("0.1", 20), s), "0,1");
}

TEST(FormatHelpers, PlaceDecimalPoint) {
  // The exponent counts digits before the point: zero or less adds leading zeros, and a value at
  // or past the digit count pads with zeros and writes no point.
  EXPECT_EQ(place_decimal_point("", "123", -2), "0.00123");
  EXPECT_EQ(place_decimal_point("-", "123", 0), "-0.123");
  EXPECT_EQ(place_decimal_point("", "123", 1), "1.23");
  EXPECT_EQ(place_decimal_point("", "123", 2), "12.3");
  EXPECT_EQ(place_decimal_point("", "123", 3), "123");
  EXPECT_EQ(place_decimal_point("-", "123", 5), "-12300");
}

TEST(FormatHelpers, ExponentText) {
  // The first digit stands before the point; a single digit gets no point, and zeros are kept, as
  // in "1.00e15".
  EXPECT_EQ(exponent_text("", "15", 3), "1.5e3");
  EXPECT_EQ(exponent_text("-", "7", -7), "-7e-7");
  EXPECT_EQ(exponent_text("", "100", 15), "1.00e15");
}

TEST(FormatHelpers, TrimTrailingZeros) {
  // With keep false, zeros after a point are stripped, and so is the point if nothing follows it,
  // also before "e" or "E". Text without a point, and "2.50k", stay as they are.
  const std::pair<const char*, const char*> cases[] = {
      {"1200", "1200"},       {"1.2300", "1.23"}, {"1.000", "1"},     {"0.0", "0"},
      {"1.500e30", "1.5e30"}, {"1.0E", "1E"},     {"100e3", "100e3"}, {"2.50k", "2.50k"},
  };
  for (auto [in, out] : cases) {
    std::string text = in;
    trim_trailing_zeros(text, false);
    EXPECT_EQ(text, out) << in;
    text = in;
    // With keep true the text is always unchanged.
    trim_trailing_zeros(text, true);
    EXPECT_EQ(text, in);
  }
}

TEST(FormatHelpers, GroupDigits) {
  const auto s = european();
  // Integer digit runs are grouped in mantissas, numerators, denominators and whole parts, but
  // never in exponents or fractions, and '.' becomes the locale character. Text with a character
  // such as 'a' or '%' comes back untouched.
  const std::pair<const char*, const char*> cases[] = {
      {"1234567.1234", "1.234.567,1234"},
      {"-1234567/1000", "-1.234.567/1.000"},
      {"-12 1234/5000", "-12 1.234/5.000"},
      {"1.23456e12345", "1,23456e12345"},
      {"12345e12345", "12.345e12345"},
      {"123.45\u00b5", "123,45\u00b5"},
      {"12a45", "12a45"},
      {"1234%", "1234%"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(group_digits(in, s), out) << in;
}

}  // namespace
}  // namespace tallora

namespace tallora {
namespace {

TEST(FormatNumber, NonFiniteValuesGetAMarkerInEveryFormat) {
  Mpfr inf(64);
  mpfr_set_inf(inf, -1);
  Mpfr nan(64);
  mpfr_set_nan(nan);
  // The loop casts each of the integers 0 to 7 to OutputFormat.
  for (int f = 0; f <= 7; ++f) {
    auto s = european(static_cast<OutputFormat>(f));
    // Decimal places are set to show that they have no effect on the markers.
    s.decimal_places = 2;
    EXPECT_EQ(format_number(Number::approx(inf), s), "-\u221e");
    EXPECT_EQ(format_number(Number::approx(nan), s), "NaN");
  }
}

}  // namespace
}  // namespace tallora

namespace tallora {
namespace {

// The digits of the significant-digit layouts must be MPFR's own, character for character.
class DecimalDigitsAgainstMpfr : public ::testing::Test {
protected:
  // Compares the digits and exponent for 1 to 21 digits under both rounding modes; 32-byte buffers
  // leave room for 21 digits, a sign and the terminator.
  void expect_same(mpfr_srcptr x) {
    for (std::size_t count = 1; count <= 21; ++count) {
      for (const mpfr_rnd_t rnd : {MPFR_RNDN, MPFR_RNDZ}) {
        char expected[32], ours[32];
        mpfr_exp_t expected_exponent = 0, our_exponent = 0;
        mpfr_get_str(expected, &expected_exponent, 10, count, x, rnd);
        detail::decimal_digits(ours, our_exponent, count, x, rnd);
        if (std::string(ours) != expected || our_exponent != expected_exponent) {
          char* shown = nullptr;
          // On a mismatch, the message shows the value in hexadecimal with its precision, so the
          // failing float can be rebuilt exactly.
          mpfr_asprintf(&shown, "%Ra at %ld bits", x, static_cast<long>(mpfr_get_prec(x)));
          ADD_FAILURE() << shown << ", " << count << " digits, " << (rnd == MPFR_RNDN ? "nearest" : "toward zero")
                        << ": " << ours << "e" << our_exponent << " instead of " << expected << "e"
                        << expected_exponent;
          mpfr_free_str(shown);
          // The count lets the random test stop after ten failures instead of flooding the log.
          ++failures;
        }
      }
    }
  }
  int failures = 0;
};

TEST_F(DecimalDigitsAgainstMpfr, RandomFloatsOfManyPrecisionsAndExponents) {
  gmp_randstate_t state;
  gmp_randinit_default(state);
  // A fixed seed makes every run draw the same values.
  gmp_randseed_ui(state, 20240917);
  for (const mpfr_prec_t bits : {2, 10, 24, 39, 53, 64, 65, 86, 100, 127, 128, 129, 199}) {
    Mpfr x(bits);
    for (int k = 0; k < 300 && failures < 10; ++k) {
      mpfr_urandomb(x, state);
      if (mpfr_zero_p(x.get())) continue;
      // Binary shifts from -1150 to 1149 give decimal exponents of about ±346 on either side.
      const long shift = static_cast<long>(gmp_urandomm_ui(state, 2300)) - 1150;
      mpfr_mul_2si(x, x, shift, MPFR_RNDN);
      // Negating every second draw covers both signs.
      if (k % 2 == 1) mpfr_neg(x, x, MPFR_RNDN);
      expect_same(x);
    }
  }
  gmp_randclear(state);
}

TEST_F(DecimalDigitsAgainstMpfr, TiesCarriesAndExactValues) {
  // Odd multiples of powers of two end in a 5: some digit count makes each one a tie.
  Mpfr x(86);
  for (unsigned long odd : {1UL, 3UL, 5UL, 25UL, 125UL, 12345UL, 999999UL, 4503599627370497UL}) {
    for (long k = -70; k <= 70; k += 7) {
      // Each value is exact at 86 bits, and its finite decimal ends in 5 when k is negative, so
      // some digit count lands exactly on a tie.
      mpfr_set_ui_2exp(x, odd, k, MPFR_RNDN);
      expect_same(x);
    }
  }
  // Next to powers of ten, where rounding carries into a new leading digit.
  for (long e = -30; e <= 30; ++e) {
    // Powers of ten are rounded to 86 bits, and the two floats just below each one are tested too,
    // where the digits are runs of nines that can carry.
    mpfr_set_si(x, 10, MPFR_RNDN);
    mpfr_pow_si(x, x, e, MPFR_RNDN);
    for (int step = 0; step < 3; ++step) {
      expect_same(x);
      mpfr_nextbelow(x);
    }
  }
  // Integers of up to 64 bits, exact in 86 bits.
  for (unsigned long n : {1UL, 9UL, 10UL, 99UL, 12345678901234567UL, 9999999999999999999UL, 18446744073709551615UL}) {
    mpfr_set_ui(x, n, MPFR_RNDN);
    expect_same(x);
  }
}

}  // namespace
}  // namespace tallora

namespace tallora {
namespace {

TEST(DecimalDigits, IntegersAsMpfrWritesThem) {
  std::vector<std::int64_t> values = {1,
                                      -1,
                                      5,
                                      9,
                                      10,
                                      15,
                                      25,
                                      95,
                                      99,
                                      100,
                                      125,
                                      999,
                                      1005,
                                      12345,
                                      99999999999999999,
                                      1234567890123456789,
                                      INT64_MAX,
                                      -INT64_MAX};
  // The neighbours of each power of ten up to 10^17 and one and a half times it probe carries and
  // ties.
  for (std::int64_t p = 10; p < INT64_MAX / 10; p *= 10)
    for (std::int64_t d : {p - 1, p, p + 1, p / 2 * 3, 5 * p / 10 + p}) values.push_back(d);
  std::uint64_t seed = 7;
  for (int k = 0; k < 2000; ++k) {
    // This is a 64-bit linear congruential step, which wraps modulo 2^64 because the arithmetic is
    // unsigned.
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    // Shifting right by 1 to 60 bits gives magnitudes of many widths below 2^63, so the cast to a
    // signed value stays non-negative before the sign alternates.
    values.push_back(static_cast<std::int64_t>(seed >> (1 + seed % 60)) * (k % 2 == 0 ? 1 : -1));
  }
  Mpfr x(64);
  for (const std::int64_t v : values) {
    if (v == 0) continue;
    // A 64-bit precision holds every magnitude these values can have, so mpfr_get_str sees the
    // exact integer.
    mpfr_set_si(x, v, MPFR_RNDN);
    for (std::size_t count = 1; count <= 25; ++count) {
      for (const mpfr_rnd_t rnd : {MPFR_RNDN, MPFR_RNDZ}) {
        char expected[40], ours[40];
        mpfr_exp_t expected_exponent = 0, our_exponent = 0;
        mpfr_get_str(expected, &expected_exponent, 10, count, x, rnd);
        detail::integer_decimal_digits(ours, our_exponent, count, v, rnd);
        // Digits and exponent are compared as one string, and the first mismatch ends the test.
        ASSERT_EQ(std::string(ours) + "e" + std::to_string(our_exponent),
                  std::string(expected) + "e" + std::to_string(expected_exponent))
            << v << ", " << count << " digits, " << (rnd == MPFR_RNDN ? "nearest" : "toward zero");
      }
    }
  }
}

// Significant digits are rounded once, from the exact value: never from a float of it first,
// whose rounding can step over a decimal tie or onto one.
TEST(FormatNumber, SignificantDigitsOfExactValuesAreRoundedOnce) {
  struct TieCase {
    std::uint16_t precision;
    const char* value;
    const char* half_even;
    const char* half_up;
    const char* toward_zero;
  };
  // Example: at ten digits (precision 0), 1.2345678915 ends in the tie 1|5 after an odd 1, so
  // half-even and half-up give …892 while toward-zero keeps …891.
  const TieCase cases[] = {
      // At 2 digits the conversion keeps 39 bits, which round 1149999999999 to a tie.
      {2, "1149999999999", "1,1e12", "1,1e12", "1,1e12"},
      {2, "-1149999999999", "-1,1e12", "-1,1e12", "-1,1e12"},
      {2, "1150000000000", "1,2e12", "1,2e12", "1,1e12"},
      {2, "1250000000000", "1,2e12", "1,3e12", "1,2e12"},
      {3, "407/20", "20,4", "20,4", "20,3"},
      {3, "-407/20", "-20,4", "-20,4", "-20,3"},
      {2, "99/200", "0,5", "0,5", "0,49"},
      {2, "1/80", "0,012", "0,013", "0,012"},
      {4, "19999/20000", "1", "1", "0,9999"},
      {0, "123456789125/100000000000", "1,234567891", "1,234567891", "1,234567891"},
      {0, "123456789150000/100000000000000", "1,234567892", "1,234567892", "1,234567891"},
      // Wider than machine words: ties, a value next to one, an integer of 10^30.
      {2, "1/800000000000000000000000000000", "1,2e-30", "1,3e-30", "1,2e-30"},
      {10, "3/2500000000000000000000000000000", "1,2e-30", "1,2e-30", "1,2e-30"},
      {2, "125000000000000000000000000000000000001/10000000000000000000000000000000000000000", "0,013", "0,013",
       "0,012"},
      {2, "124999999999999999999999999999999999999/10000000000000000000000000000000000000000", "0,012", "0,012",
       "0,012"},
      {0, "1000000000000000000000000000000", "1e30", "1e30", "1e30"},
      {0, "-999999999999999999999999999999", "-1e30", "-1e30", "-9,999999999e29"},
  };
  // Each case runs under all three modes with the same precision.
  for (const auto& c : cases) {
    auto s = european();
    s.precision = c.precision;
    for (const auto& [mode, expected] :
         {std::pair{RoundingMode::HalfEven, c.half_even}, std::pair{RoundingMode::HalfUp, c.half_up},
          std::pair{RoundingMode::TowardZero, c.toward_zero}}) {
      s.rounding_mode = mode;
      EXPECT_EQ(format_number(q(c.value), s), expected)
          << c.value << " at " << c.precision << ", mode " << static_cast<int>(mode);
    }
  }
  // Scientific, engineering and percentage take their digits the same way.
  auto s = european(OutputFormat::Scientific);
  s.precision = 3;
  // 407/20 is 20.35, a tie at three digits, so half-even goes to the even 4.
  EXPECT_EQ(format_number(q("407/20"), s), "2,04e1");
  s.output_format = OutputFormat::Engineering;
  // 40700/20 is 2035, which rounds to 2040 and prints with exponent 3.
  EXPECT_EQ(format_number(q("40700/20"), s), "2,04e3");
  s.output_format = OutputFormat::Percentage;
  // 407/2000 is scaled to 20.35 percent before rounding, so the tie rounds once, to 20,4.
  EXPECT_EQ(format_number(q("407/2000"), s), "20,4%");
}

}  // namespace
}  // namespace tallora
