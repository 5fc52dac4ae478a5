#include "tallora-core/result.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/number_fixtures.hpp"
#include "tallora-core/big.hpp"

namespace tallora {
namespace {

using testing::approx;
using testing::q;

Number signed_zero(int sign) {
  Mpfr f(199);
  mpfr_set_zero(f, sign);
  return Number::approx(f);
}

Number sqrt2_245() {
  Mpfr f(245);
  mpfr_set_ui(f, 2, MPFR_RNDN);
  mpfr_sqrt(f, f, MPFR_RNDN);
  return Number::approx(f);
}

Value real(const char* text, Dimension dimension = {}, std::optional<std::string_view> unit = {}) {
  return Value{q(text), std::nullopt, dimension, unit};
}

Value complex(const char* re, const char* im, Dimension dimension = {}) { return Value{q(re), q(im), dimension, {}}; }

// "automatic", N = 10, half-even, no grouping, "." and ",".
DisplaySettings plain() {
  DisplaySettings s;
  s.locale = LocaleSettings{"en-US", U'.', U','};
  return s;
}

constexpr Dimension metre = Dimension::of(1);
constexpr Dimension kelvin = Dimension::of(0, 0, 0, 0, 1);
constexpr Dimension newton = Dimension::of(1, 1, -2);
constexpr Dimension acceleration = Dimension::of(1, 0, -2);

TEST(CanonicalText, Numbers) {
  EXPECT_EQ(q("5").canonical_text(), "5");
  EXPECT_EQ(q("-7/3").canonical_text(), "-7/3");
  EXPECT_EQ(q("0").canonical_text(), "0");
  EXPECT_EQ(q("-123456789012345678901234567891/7").canonical_text(), "-123456789012345678901234567891/7");
  EXPECT_EQ(signed_zero(1).canonical_text(), "approx(0)");
  EXPECT_EQ(signed_zero(-1).canonical_text(), "approx(-0)");
}

TEST(CanonicalText, ApproximateKeepsEveryDigitOfItsPrecision) {
  // 75 digits for 245 bits; the float nearest sqrt(2) written to 75 digits (computed independently).
  EXPECT_EQ(sqrt2_245().canonical_text(),
            "approx(1.41421356237309504880168872420969807856967187537694807317667973799073247846)");
  // 61 digits for 199 bits; exponent form when the point would fall outside the digits.
  EXPECT_EQ(approx("0.5", 199).canonical_text(), "approx(5." + std::string(60, '0') + "e-1)");
  EXPECT_EQ(approx("-1.5", 199).canonical_text(), "approx(-1.5" + std::string(59, '0') + ")");
  // 21 digits for 64 bits.
  EXPECT_EQ(approx("123.25", 64).canonical_text(), "approx(123.250000000000000000)");
  EXPECT_EQ(approx("1e20", 64).canonical_text(), "approx(100000000000000000000)");
  EXPECT_EQ(approx("1e21", 64).canonical_text(), "approx(1.00000000000000000000e21)");
  EXPECT_EQ(approx("-1e21", 64).canonical_text(), "approx(-1.00000000000000000000e21)");
  Mpfr third(64);
  mpfr_set_ui(third, 1, MPFR_RNDN);
  mpfr_div_ui(third, third, 3, MPFR_RNDN);
  EXPECT_EQ(Number::approx(third).canonical_text(), "approx(3.33333333333333333342e-1)");
  Mpfr big(245);
  mpfr_set_ui_2exp(big, 1, 1025, MPFR_RNDN);
  EXPECT_EQ(Number::approx(big).canonical_text(),
            "approx(3.59538626972463181545861038157804946723595395788461314546860162315465351611e308)");
}

TEST(CanonicalText, ValuesWithImaginaryPartsAndUnits) {
  struct Case {
    Value value;
    const char* expected;
  };
  const Case cases[] = {
      {complex("2", "3"), "(2) + (3 * i)"},
      {complex("3", "-4"), "(3) - (4 * i)"},
      {complex("0", "2"), "2 * i"},
      {complex("0", "-2"), "-(2 * i)"},
      {complex("1", "0"), "(1) + (0 * i)"},
      {complex("-1/2", "-1/3"), "(-1/2) - (1/3 * i)"},
      {Value{signed_zero(-1), q("2"), {}, {}}, "2 * i"},
      {Value{q("0"), signed_zero(-1), {}, {}}, "-(approx(0) * i)"},
      {real("981/100", acceleration), "981/100 * m / (s ^ 2)"},
      {real("7463/20", kelvin, "C"), "7463/20 * K"},
      {real("5", metre, "km"), "5 * m"},
      {real("3", newton), "3 * m * kg / (s ^ 2)"},
      {real("1/3", Dimension::of(-1)), "1/3 / m"},
      {real("2", Dimension::of(-128, 0, 0, 0, 0, 0, 0, 127)), "2 / (m ^ 128) * (B ^ 127)"},
      {real("1", Dimension::of(0, 0, 0, 1, 0, 1, 1, 1)), "1 * A * mol * cd * B"},
      {complex("0", "2", metre), "2 * i * m"},
      {complex("0", "-2", metre), "-(2 * i) * m"},
      // The unit part multiplies the whole sum: "(2) + (3 * i) * m" would read back as 2 + 3i·m.
      {complex("2", "3", metre), "((2) + (3 * i)) * m"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.result(plain()).canonical_text, c.expected) << c.expected;
}

TEST(Result, RecordsOfTypicalValues) {
  struct Case {
    Value value;
    CalculationResponse expected;
  };
  const std::string fifty_threes = "0." + std::string(50, '3');
  const Case cases[] = {
      {real("1/3"), {"1/3", "0.3333333333", fifty_threes, true, true}},
      {real("1/8"), {"1/8", "0.125", "0.125", true, false}},
      {real("1/2048"), {"1/2048", "0.00048828125", "0.00048828125", true, true}},
      {real("1/1024"), {"1/1024", "0.0009765625", "0.0009765625", true, false}},
      {real("1/1000000"), {"1/1000000", "1e-6", "0.000001", true, true}},
      {real("1/100000"), {"1/100000", "1e-5", "0.00001", true, false}},
      {real("1000000000000000000000000000000"),
       {"1000000000000000000000000000000", "1e30", "1" + std::string(30, '0'), true, false}},
      {real("-12345678901"), {"-12345678901", "-1.23456789e10", "-12345678901", true, false}},
      {complex("2", "3"), {"(2) + (3 * i)", "2 + 3i", "2 + 3i", true, false}},
      {complex("3", "-4"), {"(3) - (4 * i)", "3 - 4i", "3 - 4i", true, false}},
      {complex("0", "-2"), {"-(2 * i)", "-2i", "-2i", true, false}},
      {complex("0", "2"), {"2 * i", "2i", "2i", true, false}},
      {complex("1", "0"), {"(1) + (0 * i)", "1 + 0i", "1 + 0i", true, false}},
      {complex("1/2", "1/3"), {"(1/2) + (1/3 * i)", "0.5 + 0.3333333333i", "0.5 + " + fifty_threes + "i", true, true}},
      {real("7463/20", kelvin, "C"), {"7463/20 * K", "100 C", "100", true, false}},
      {real("5", metre, "km"), {"5 * m", "0.005 km", "0.005", true, false}},
      {real("3", newton), {"3 * m * kg / (s ^ 2)", "3 m · kg · s^-2", "3", true, false}},
      {real("981/100", acceleration), {"981/100 * m / (s ^ 2)", "9.81 m · s^-2", "9.81", true, false}},
      {real("0", kelvin, "C"), {"0 * K", "-273.15 C", "-273.15", true, false}},
      {complex("2", "3", metre), {"((2) + (3 * i)) * m", "2 + 3i m", "2 + 3i", true, false}},
  };
  for (const auto& c : cases) {
    const CalculationResponse r = c.value.result(plain());
    EXPECT_EQ(r.canonical_text, c.expected.canonical_text);
    EXPECT_EQ(r.displayed_text, c.expected.displayed_text) << c.expected.canonical_text;
    EXPECT_EQ(r.copy_text, c.expected.copy_text) << c.expected.canonical_text;
    EXPECT_EQ(r.exact, c.expected.exact) << c.expected.canonical_text;
    EXPECT_EQ(r.rounded, c.expected.rounded) << c.expected.canonical_text;
  }
}

TEST(Result, ApproximateValues) {
  const CalculationResponse r = Value::real(sqrt2_245()).result(plain());
  EXPECT_EQ(r.canonical_text, "approx(1.41421356237309504880168872420969807856967187537694807317667973799073247846)");
  EXPECT_EQ(r.displayed_text, "1.414213562");
  // Rounded to 199 bits, then to 50 digits (computed independently).
  EXPECT_EQ(r.copy_text, "1.4142135623730950488016887242096980785696718753769");
  EXPECT_FALSE(r.exact);
  EXPECT_TRUE(r.rounded);

  // A copy is positional only within MAX_POSITIONAL_DIGITS; beyond, it keeps the exponent.
  const CalculationResponse huge = Value::real(approx("1e300000000", 245)).result(plain());
  EXPECT_EQ(huge.copy_text, "1e300000000");
  EXPECT_EQ(huge.displayed_text, "1e300000000");

  // Either part approximate makes the value inexact, even in the fraction formats.
  auto fraction = plain();
  fraction.output_format = OutputFormat::Fraction;
  const Value mixed{q("1/2"), approx("0.25", 64), {}, {}};
  const CalculationResponse m = mixed.result(fraction);
  EXPECT_EQ(m.displayed_text, "1/2 + 0.25i");
  EXPECT_FALSE(m.exact);
  EXPECT_TRUE(m.rounded);
  EXPECT_EQ(m.canonical_text, "(1/2) + (approx(2.50000000000000000000e-1) * i)");
}

TEST(Result, ApproximateRealPartWithDisplayUnit) {
  // approx(1) K shown in C: (1 - 273.15) computed in floats of at least 199 bits.
  const Value v{approx("1", 64), std::nullopt, kelvin, "C"};
  const CalculationResponse r = v.result(plain());
  EXPECT_EQ(r.displayed_text, "-272.15 C");
  EXPECT_EQ(r.copy_text, "-272.15");
  EXPECT_FALSE(r.exact);
  const Number shown = v.display_number();
  EXPECT_TRUE(shown.is_approx());
  EXPECT_EQ(shown.precision(), 199);
}

TEST(Result, DisplayNumberConvertsOnlyTheRealPart) {
  const Value fahrenheit = real("49167/180", kelvin, "F");  // 32 F
  const Number shown = fahrenheit.display_number();
  ASSERT_TRUE(shown.is_exact());
  EXPECT_EQ(mpq_cmp_si(shown.rational(), 32, 1), 0);
  const Value miles = real("201168/125", metre, "mi");
  EXPECT_EQ(mpq_cmp_si(miles.display_number().rational(), 1, 1), 0);
  const Value bare = real("7/3", metre);
  EXPECT_EQ(mpq_cmp_si(bare.display_number().rational(), 7, 3), 0);
  EXPECT_EQ((Value{q("1"), q("3"), metre, "km"}.displayed_text(plain())), "0.001 + 3i km");
}

TEST(Result, RoundedJudgesTheNumberAsShownInItsUnit) {
  // 1 m shown in feet is 1250/381 ft: not a terminating decimal although 1 (in metres) is.
  const CalculationResponse feet = real("1", metre, "ft").result(plain());
  EXPECT_EQ(feet.displayed_text, "3.280839895 ft");
  EXPECT_TRUE(feet.rounded);
  // 0 F is 45967/180 K, but its displayed 0 is exact.
  const CalculationResponse zero_f = real("45967/180", kelvin, "F").result(plain());
  EXPECT_EQ(zero_f.displayed_text, "0 F");
  EXPECT_FALSE(zero_f.rounded);
  EXPECT_EQ(zero_f.canonical_text, "45967/180 * K");
}

TEST(Result, RoundedFollowsPrecisionAndFormat) {
  struct Case {
    const char* value;
    std::uint16_t precision;
    OutputFormat format;
    bool rounded;
  };
  const Case cases[] = {
      {"1/2048", 0, OutputFormat::Automatic, true},  // 2^11, 11 > 10
      {"1/2048", 11, OutputFormat::Automatic, false},
      {"1/1000000", 12, OutputFormat::Automatic, false},  // 2^6 5^6
      {"1/3", 0, OutputFormat::Fraction, false},
      {"1/3", 0, OutputFormat::MixedFraction, false},
      {"1/3", 0, OutputFormat::Percentage, true},
      {"1/8", 0, OutputFormat::Percentage, false},
      {"1/3", 0, OutputFormat::Fixed, true},
      {"5", 1, OutputFormat::Scientific, false},
      // The denominator must fit in 128 bits, whatever the precision allows.
      {"1/170141183460469231731687303715884105728", 200, OutputFormat::Automatic, false},  // 2^127
      {"1/340282366920938463463374607431768211456", 200, OutputFormat::Automatic, true},   // 2^128
  };
  for (const auto& c : cases) {
    auto s = plain();
    s.precision = c.precision;
    s.output_format = c.format;
    EXPECT_EQ(real(c.value).result(s).rounded, c.rounded) << c.value << " at " << c.precision;
  }
  // An imaginary part counts too.
  EXPECT_TRUE(complex("1/8", "1/3").result(plain()).rounded);
  EXPECT_FALSE(complex("1/8", "1/16").result(plain()).rounded);
}

TEST(Result, CopyTextIgnoresDisplayLocaleAndFormat) {
  auto s = plain();
  s.locale = LocaleSettings{"de-DE", U',', U'.'};
  s.grouping = true;
  s.output_format = OutputFormat::Scientific;
  s.trailing_zeros = true;
  s.decimal_places = 4;
  const CalculationResponse r = real("2469/2").result(s);
  EXPECT_EQ(r.displayed_text, "1,234500000e3");
  EXPECT_EQ(r.copy_text, "1234.5");
  s.output_format = OutputFormat::Automatic;
  EXPECT_EQ(real("2469/2").result(s).displayed_text, "1.234,500000");

  s = plain();
  s.copy_decimal_places = 2;
  EXPECT_EQ(real("1/3").result(s).copy_text, "0.33");
  EXPECT_EQ(real("2").result(s).copy_text, "2");
  EXPECT_EQ(real("-1/1000").result(s).copy_text, "0");
  EXPECT_EQ(complex("1/3", "-2/3").result(s).copy_text, "0.33 - 0.67i");
  EXPECT_EQ(real("1/3").result(s).displayed_text, "0.3333333333");  // display has no places set
  // Every copied decimal of an exact value is its own: 1/7 to 127 places is 21 periods and a 1.
  s.copy_decimal_places = 127;
  std::string sevenths;
  for (int k = 0; k < 21; ++k) sevenths += "142857";
  EXPECT_EQ(real("1/7").result(s).copy_text, "0." + sevenths + "1");
  EXPECT_EQ(real("-22/7").result(s).copy_text, "-3." + sevenths + "1");

  s = plain();
  s.precision = 5;
  s.rounding_mode = RoundingMode::TowardZero;
  const CalculationResponse p = real("2/3").result(s);
  EXPECT_EQ(p.displayed_text, "0.66666");
  EXPECT_EQ(p.copy_text, "0.66666");  // the copy keeps the request's precision and rounding
  s.output_format = OutputFormat::MixedFraction;
  EXPECT_EQ(real("7/2").result(s).copy_text, "3.5");
}

TEST(Result, DisplayedTextIsTheSameAsValueDisplayedText) {
  auto s = plain();
  s.grouping = true;
  const Value values[] = {real("1234567/3"), complex("-2", "1/4"), real("5", metre, "km"), real("3", newton)};
  for (const auto& v : values) EXPECT_EQ(v.displayed_text(s), v.result(s).displayed_text);
}

}  // namespace
}  // namespace tallora
