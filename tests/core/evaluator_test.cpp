#include "tallora-core/evaluator.hpp"

#include <gtest/gtest.h>

#include <string>

#include "small_stack.hpp"
#include "tallora-core/big.hpp"
#include "tallora-core/errors.hpp"
#include "tallora-core/parser.hpp"

namespace tallora {
namespace {

struct Options {
  AngleUnit angle = AngleUnit::Radians;
  std::uint16_t precision = 0;
  bool complex = false;
  bool carry_units = false;
  ParsingMode parsing = ParsingMode::Auto;
  bool german_input = false;  // decimal input with "," as decimal point and "." for groups
};

CalculationSettings settings(const Options& o = {}) {
  CalculationSettings s;
  s.angle_unit = o.angle;
  s.precision = o.precision;
  s.complex_mode = o.complex;
  s.constants_carry_units = o.carry_units;
  s.parsing_mode = o.parsing;
  if (o.german_input) {
    s.decimal_input = true;
    s.locale = LocaleSettings{"de-DE", U',', U'.'};
  }
  return s;
}

std::string rational_text(const Number& n) {
  if (n.is_approx()) return "~";
  std::string out(mpz_sizeinbase(mpq_numref(n.rational()), 10) + mpz_sizeinbase(mpq_denref(n.rational()), 10) + 3,
                  '\0');
  mpq_get_str(out.data(), 10, n.rational());
  out.resize(out.find('\0'));
  return out;
}

// "7463/20 [K] {C}": exact parts as fractions ("~" for an approximate one), "+ bi" when there is
// an imaginary part, the dimension text in brackets and the display unit in braces.
std::string describe(const Value& v) {
  std::string out = rational_text(v.re);
  if (v.im) out += " + " + rational_text(*v.im) + "i";
  if (!v.dimension.is_dimensionless()) out += " [" + v.dimension.text() + "]";
  if (v.unit) out += " {" + std::string(*v.unit) + "}";
  return out;
}

std::string eval(std::string_view text, const Options& o = {}, const Context& context = {}) {
  try {
    return describe(evaluate(text, context, settings(o)));
  } catch (const CalcError& e) {
    return std::string(e.code()) + ": " + e.message();
  }
}

struct Case {
  std::string_view text;
  std::string_view expected;
  Options options = {};
};

const Options complex{.complex = true};
const Options carry{.carry_units = true};
const Options strict{.parsing = ParsingMode::Strict};

TEST(Evaluate, ExactValues) {
  const Case cases[] = {
      {"1/3 + 1/6", "1/2"},
      {"0.1 + 0.2", "3/10"},
      {"-2^2", "4"},
      {"2^-2^2", "16"},
      {"2^10 - 6/2 3", "1015"},
      {"abs(-3/4)", "3/4"},
      {"abs(0)", "0"},
      {"km", "1000 [m]"},
      {"5 km + 3 m", "5003 [m]"},
      {"2 st", "317514659/25000000 [kg]"},
      {"3 bit", "3/8 [B]"},
      {"1 TiB", "1099511627776 [B]"},
      {"2 N / (1 kg)", "2 [m · s^-2]"},
      {"5 m to km", "5 [m] {km}"},
      {"100 C", "7463/20 [K] {C}"},
      {"-40 F", "4663/20 [K] {F}"},
      {"32 F", "5463/20 [K] {F}"},
      {"(-40) F to C", "4663/20 [K] {C}"},
      {"100 C to F", "7463/20 [K] {F}"},
      {"300 K to C", "300 [K] {C}"},
      {"100 C + 0 K", "7463/20 [K]"},  // arithmetic drops the display unit
      {"_c", "299792458"},
      {"_c", "299792458 [m · s^-1]", carry},
      {"_alpha", "72973525643/10000000000000", carry},
      {"_e", "801088317/5000000000000000000000000000"},
      {"_e", "801088317/5000000000000000000000000000 [s · A]", carry},
      {"2 _c", "599584916"},
      {"i", "0 + 1i", complex},
      {"1 + i - i", "1 + 0i", complex},
      {"(1 + i)(1 - i)", "2", complex},
      {"-i", "0 + -1i", complex},
      {"1,5 + 1.000", "2003/2", Options{.german_input = true}},
      {"1,5", "parse: Expected an operator; implicit multiplication is not supported at character 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(c.text, c.options), c.expected) << c.text;
}

TEST(Evaluate, ApproximateValuesAreMarked) {
  const Case cases[] = {
      {"sqrt(4)", "~"},
      {"approx(1/3)", "~"},
      {"e", "~"},
      {"pi", "~"},
      {"2 pi", "~"},
      {"approx(2) km", "~ [m]"},
      {"abs(-approx(2))", "~"},
      {"sin(1) + i", "~ + 1i", complex},
      {"tan(1e78000)", "~"},  // an exact argument of 259,000 bits is still reduced modulo 2 pi
  };
  for (const auto& c : cases) EXPECT_EQ(eval(c.text, c.options), c.expected) << c.text;
}

// Expected floats from tests/core/tools/evaluator_reference.py, which repeats every rounding step.
struct FloatCase {
  std::string_view text;
  AngleUnit angle;
  std::uint16_t precision;
  mpfr_prec_t bits;
  std::string_view hex;
};

// clang-format off
const FloatCase float_cases[] = {
      {"sqrt(2)", AngleUnit::Radians, 0, 245, "0x16a09e667f3bcc908b2fb1366ea957d3e3adec17512775099da2f590b06673p-244"},
      {"sqrt(2)", AngleUnit::Radians, 256, 883, "0x2d413cccfe779921165f626cdd52afa7c75bd82ea24eea133b45eb2160cce64552bf20c10eae28b0ea2c7f9bf720f6ce43dd2a1790e71ed29e0121cd8f7e89da34880ba1d0abc7d394c16718046f0cdef2ac6f2445a211629182af1c8bdf138cf1b56a28e2edfa7732ca98d0cc7cfp-881"},
      {"sqrt(4)", AngleUnit::Radians, 0, 245, "0x1p1"},
      {"ln(2)", AngleUnit::Radians, 0, 245, "0x162e42fefa39ef35793c7673007e5ed5e81e6864ce5316c5b141a2eb71755fp-245"},
      {"log(2)", AngleUnit::Radians, 16, 86, "0x134413509f79fef311f12bp-86"},
      {"log(1000)", AngleUnit::Radians, 0, 245, "0x3p0"},
      {"exp(1)", AngleUnit::Radians, 0, 245, "0xadf85458a2bb4a9aafdc5620273d3cf1d8b9c583ce2d3695a9e1364114643p-242"},
      {"e", AngleUnit::Radians, 50, 199, "0x56fc2a2c515da54d57ee2b10139e9e78ec5ce2c1e7169b4ad5p-197"},
      {"pi", AngleUnit::Radians, 0, 245, "0x1921fb54442d18469898cc51701b839a252049c1114cf98e804177d4c76273p-243"},
      {"pi", AngleUnit::Radians, 16, 86, "0x3243f6a8885a308d313199p-84"},
      {"sin(30)", AngleUnit::Degrees, 0, 245, "0x1fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffp-246"},
      {"asin(0.5)", AngleUnit::Degrees, 0, 245, "0xf000000000000000000000000000000000000000000000000000000000001p-239"},
      {"atan(1)", AngleUnit::Degrees, 0, 245, "0x2dp0"},
      {"cos(200)", AngleUnit::Gradians, 0, 245, "-0x1p0"},
      {"acos(-1)", AngleUnit::Gradians, 0, 245, "0x19p3"},
      {"sin(pi)", AngleUnit::Radians, 0, 245, "0x19128a5043cc71a026ef7ca8cd9e69d218d98158536f92f8a1ba7f09ab6b6bp-489"},
      {"tan(1)", AngleUnit::Radians, 0, 245, "0x18eb245cbee3a5b8acc7d41323140b3b552257e8cc6cca992bdd358ed9cdadp-244"},
      {"cos(1/3)", AngleUnit::Radians, 2, 39, "0x3c7a2cb323p-38"},
      {"atan(10)", AngleUnit::Radians, 0, 245, "0xbc4de960b0029c1755f866a5b5572bd158ccd7e10de9bc827356c7b325865p-243"},
      {"acos(0.1)", AngleUnit::Radians, 0, 245, "0x1787b22ce3f5900a94f488195e2d87afba64dce6f4233ba9b10167212f8283p-244"},
      {"approx(1/3)", AngleUnit::Radians, 50, 199, "0x55555555555555555555555555555555555555555555555555p-200"},
};
// clang-format on

void expect_float(const Number& n, mpfr_prec_t bits, std::string_view hex, std::string_view label) {
  ASSERT_TRUE(n.is_approx()) << label;
  EXPECT_EQ(n.precision(), bits) << label;
  Mpfr expected(bits);
  ASSERT_EQ(mpfr_set_str(expected, std::string(hex).c_str(), 0, MPFR_RNDN), 0) << label;
  EXPECT_TRUE(mpfr_equal_p(n.flt(), expected)) << label;
}

TEST(Evaluate, FunctionsAndConstantsRoundEachStepAtTheWorkingPrecision) {
  for (const auto& c : float_cases) {
    const Value v = evaluate(c.text, {}, settings({.angle = c.angle, .precision = c.precision}));
    EXPECT_FALSE(v.im.has_value()) << c.text;
    EXPECT_TRUE(v.dimension.is_dimensionless()) << c.text;
    expect_float(v.re, c.bits, c.hex, c.text);
  }
}

TEST(Evaluate, SignsOfZeroFollowEveryStepOfProductsAndQuotients) {
  // a·c - b·d with b·d an exact 0 keeps -0; (a·c + b·d)/(c·c + d·d) turns -0 + 0 into +0.
  const Value product = evaluate("-approx(0) * 2", {}, settings());
  ASSERT_TRUE(product.re.is_approx());
  EXPECT_TRUE(mpfr_zero_p(product.re.flt()) && mpfr_signbit(product.re.flt()));
  const Value quotient = evaluate("-approx(0) / 2", {}, settings());
  ASSERT_TRUE(quotient.re.is_approx());
  EXPECT_TRUE(mpfr_zero_p(quotient.re.flt()) && !mpfr_signbit(quotient.re.flt()));
}

/// Sets `value` to exp(exponent) at its own precision.
void set_to_exp(Mpfr& value, long exponent) {
  mpfr_set_si(value, exponent, MPFR_RNDN);
  mpfr_exp(value, value, MPFR_RNDN);
}

/// `text` evaluates to a real approximate value at 245 bits equal to `expected` bit for bit.
void expect_real_value(std::string_view text, const Mpfr& expected) {
  const Value v = evaluate(text, {}, settings());
  ASSERT_TRUE(v.re.is_approx()) << text;
  EXPECT_EQ(v.re.precision(), 245) << text;
  EXPECT_TRUE(mpfr_equal_p(v.re.flt(), expected.get())) << text;
  EXPECT_FALSE(v.im.has_value()) << text;
}

// The quotient formula squares the divisor. When c·c + d·d (or a numerator) leaves the range for a
// non-zero divisor, the quotient is still the true one: a real divisor divides directly.
TEST(Evaluate, DivisionByTinyOrHugeValuesStaysInRange) {
  struct Direct {
    std::string_view text;
    unsigned long dividend;
    long exponent;  // the divisor is exp(exponent) at the working precision
  };
  for (const Direct& c : {Direct{"2/exp(-5e8)", 2, -500000000}, Direct{"1/exp(5e8)", 1, 500000000},
                          Direct{"3/exp(-7e8)", 3, -700000000}}) {
    Mpfr divisor(245), quotient(245);
    set_to_exp(divisor, c.exponent);
    mpfr_ui_div(quotient, c.dividend, divisor, MPFR_RNDN);
    expect_real_value(c.text, quotient);
  }

  // Complex divisors, and numerators that leave the range, against the same values written otherwise.
  DisplaySettings shown;
  shown.precision = 12;
  const std::pair<std::string_view, std::string_view> same[] = {
      {"(3 + 4i)/(exp(5e8) * i)", "(4 - 3i) * exp(-5e8)"},
      {"(3 + 4i)/(exp(-5e8) * (1 + i))", "(3.5 + 0.5i) * exp(5e8)"},
      {"(1 + i)/(exp(-5e8) * (2 + 0 * i))", "(0.5 + 0.5i) * exp(5e8)"},
      {"exp(7e8)/exp(1e8)", "exp(6e8)"},
  };
  for (const auto& [text, expected] : same) {
    EXPECT_EQ(evaluate(text, {}, settings(complex)).displayed_text(shown),
              evaluate(expected, {}, settings(complex)).displayed_text(shown))
        << text;
  }

  // A zero divisor is still refused, and a quotient truly out of range too.
  EXPECT_EQ(eval("1/approx(0)"), "division-by-zero: Cannot divide by zero. Change the denominator and try again.");
  EXPECT_EQ(eval("(1 + i)/(approx(0) + 0 * i)", complex),
            "division-by-zero: Cannot divide by zero. Change the denominator and try again.");
  EXPECT_EQ(eval("exp(7e8)/exp(-7e8)").substr(0, 18), "non-finite-result:");
}

// A numerator product that underflows while the quotient itself is representable: the quotient is
// MPFR's own division of the two operands, not 0.
TEST(Evaluate, QuotientsWhoseProductsUnderflowAreTheTrueQuotient) {
  struct Tiny {
    std::string_view text;
    long dividend_exponent, divisor_exponent;  // the operands are ±exp(exponent) at 245 bits
    int sign;
  };
  for (const Tiny& c : {Tiny{"exp(-7e8)/exp(-1e8)", -700000000, -100000000, +1},
                        Tiny{"exp(-6e8)/exp(-2e8)", -600000000, -200000000, +1},
                        Tiny{"-exp(-7e8)/exp(-3e8)", -700000000, -300000000, -1},
                        Tiny{"exp(-7e8)/-exp(-1e8)", -700000000, -100000000, -1}}) {
    Mpfr dividend(245), divisor(245), quotient(245);
    set_to_exp(dividend, c.dividend_exponent);
    set_to_exp(divisor, c.divisor_exponent);
    mpfr_div(quotient, dividend, divisor, MPFR_RNDN);
    if (c.sign < 0) mpfr_neg(quotient, quotient, MPFR_RNDN);
    ASSERT_TRUE(mpfr_regular_p(quotient.get())) << c.text;
    expect_real_value(c.text, quotient);
  }
  // Complex: each part against the real quotient of the same operands.
  DisplaySettings shown;
  shown.precision = 12;
  EXPECT_EQ(evaluate("exp(-7e8) * (1 + 2i) / exp(-1e8)", {}, settings(complex)).displayed_text(shown),
            evaluate("(1 + 2i) * exp(-6e8)", {}, settings(complex)).displayed_text(shown));
  // A zero numerator is no underflow: the steps still turn -0 into +0.
  const Value zero = evaluate("-approx(0) / exp(-1e8)", {}, settings());
  ASSERT_TRUE(zero.re.is_approx());
  EXPECT_TRUE(mpfr_zero_p(zero.re.flt()) && !mpfr_signbit(zero.re.flt()));
}

TEST(Evaluate, AngleFactor) {
  expect_float(angle_factor(AngleUnit::Degrees, 245), 245,
               "0x11df46a2529d3915c1d8becdd290b89b2016f5dea036bcd71ca0553699299p-246", "degrees");
  expect_float(angle_factor(AngleUnit::Gradians, 86), 86, "0x1015bf92172719c6c80fdfp-90", "gradians");
  expect_float(angle_factor(AngleUnit::Radians, 100), 100, "0x1p0", "radians");
}

TEST(Evaluate, Errors) {
  const Case cases[] = {
      {"x", "unknown-symbol: `x` isn't defined yet. Write `x = ` a value to define it, or check the spelling."},
      {"i", "unknown-symbol: `i` isn't defined yet. Write `i = ` a value to define it, or check the spelling."},
      {"M", "unknown-symbol: `M` isn't defined yet. Write `M = ` a value to define it, or check the spelling."},
      {"x + y", "unknown-symbol: `x` isn't defined yet. Write `x = ` a value to define it, or check the spelling."},
      {"C",
       "affine-unit-arithmetic: `C` measures from its own zero point, so it cannot be multiplied or divided. "
       "Write a temperature such as `100 C`, and convert it with `to`."},
      {"2 * F",
       "affine-unit-arithmetic: `F` measures from its own zero point, so it cannot be multiplied or divided. "
       "Write a temperature such as `100 F`, and convert it with `to`."},
      {"foo(1/0)", "unknown-function: Unknown function `foo`. Try sin, cos, tan, sqrt, ln, log, or abs."},
      {"Sin(1)", "unknown-function: Unknown function `Sin`. Try sin, cos, tan, sqrt, ln, log, or abs."},
      {"sin(1, 2)", "arity: `sin` expects 1 argument(s), but received 2."},
      {"sqrt()", "arity: `sqrt` expects 1 argument(s), but received 0."},
      {"sin(1/0, 2)", "arity: `sin` expects 1 argument(s), but received 2."},
      {"abs(2 m)", "dimensional-function: `abs` needs a dimensionless value. Convert or normalize the unit first."},
      {"approx(1 s)",
       "dimensional-function: `approx` needs a dimensionless value. Convert or normalize the unit "
       "first."},
      {"sin(_c)", "dimensional-function: `sin` needs a dimensionless value. Convert or normalize the unit first.",
       carry},
      {"sin(i)",
       "complex-function: `sin` does not yet accept a complex value. Use basic complex arithmetic or convert "
       "to a real value.",
       complex},
      {"abs(1 + i - i)",
       "complex-function: `abs` does not yet accept a complex value. Use basic complex arithmetic or "
       "convert to a real value.",
       complex},
      {"(2 + i) m to km",
       "complex-function: `to` does not yet accept a complex value. Use basic complex arithmetic or "
       "convert to a real value.",
       complex},
      {"asin(2)", "domain: `asin` is undefined for a value outside -1 to 1."},
      {"acos(-1.0000001)", "domain: `acos` is undefined for a value outside -1 to 1."},
      {"ln(0)", "domain: `ln` is undefined for zero or a negative real value."},
      {"log(-2)", "domain: `log` is undefined for zero or a negative real value."},
      {"ln(-approx(0))", "domain: `ln` is undefined for zero or a negative real value."},
      {"sqrt(-4)", "domain: `sqrt` is undefined for a negative real value."},
      {"sqrt(-4)", "domain: `sqrt` is undefined for a negative real value.", complex},
      {"sqrt(-approx(0))", "domain: `sqrt` is undefined for a negative real value."},
      {"exp(1000000000000)",
       "non-finite-result: This calculation is outside the supported numeric range. Reduce the "
       "magnitude or use an exact expression."},
      // reducing such an angle modulo 2 pi would take hours; 2^2^20 is the largest accepted exponent
      {"sin(approx(2)^2^21)",
       "non-finite-result: This calculation is outside the supported numeric range. Reduce "
       "the magnitude or use an exact expression."},
      {"cos(exp(10^8))",
       "non-finite-result: This calculation is outside the supported numeric range. Reduce the "
       "magnitude or use an exact expression."},
      {"(-1)^approx(2)^2^21",
       "non-finite-result: This calculation is outside the supported numeric range. Reduce "
       "the magnitude or use an exact expression.",
       complex},
      {"i^approx(2)^2^21",
       "non-finite-result: This calculation is outside the supported numeric range. Reduce "
       "the magnitude or use an exact expression.",
       complex},
      {"((approx(2)^1024)^1024)^1024",
       "non-finite-result: This calculation is outside the supported numeric range. "
       "Reduce the magnitude or use an exact expression."},
      {"5 m to s", "incompatible-conversion: Cannot convert m to s: they measure different things."},
      {"5 to m", "incompatible-conversion: Cannot convert a plain number to m: they measure different things."},
      {"2 N to J",
       "incompatible-conversion: Cannot convert m · kg · s^-2 to m^2 · kg · s^-2: they measure different "
       "things."},
      // failures of the other stages pass through unchanged
      {"1/0", "division-by-zero: Cannot divide by zero. Change the denominator and try again."},
      {"2 m + 3 s",
       "incompatible-dimensions: Cannot add a value in m and a value in s. Only × and ÷ combine different "
       "units; + and − need both sides in the same one."},
      {"2 +", "parse: Expected a number, name, or `(` at character 3"},
      {"5 m to km", "parse: Expected an operator; implicit multiplication is not supported at character 2", strict},
      {"1e78900",
       "exact-too-large: This exact result would have more than about 78,000 digits. Use a smaller "
       "exponent or smaller numbers."},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(c.text, c.options), c.expected) << c.text;
}

TEST(Evaluate, NamesPreferBuiltInsOverVariables) {
  Context context;
  context.emplace("pi", Value::real(Number::integer(3)));
  context.emplace("i", Value::real(Number::integer(5)));
  context.emplace("x", Value{Number::integer(7), std::nullopt, Dimension::of(1), std::string_view("km")});
  EXPECT_EQ(eval("pi", {}, context), "~");
  EXPECT_EQ(eval("i", {}, context), "5");  // not built in with complex mode off
  EXPECT_EQ(eval("i", complex, context), "0 + 1i");
  EXPECT_EQ(eval("x", {}, context), "7 [m] {km}");  // a copy, display unit and all
  EXPECT_EQ(eval("x(3)", {}, context), "21 [m]");
  EXPECT_EQ(eval("-x", {}, context), "-7 [m] {km}");
}

TEST(Evaluate, EvalNameCoversOnlyBuiltIns) {
  const auto s = settings();
  EXPECT_TRUE(eval_name("_e", s));
  EXPECT_TRUE(eval_name("km", s));
  EXPECT_FALSE(eval_name("C", s));  // affine units are no values
  EXPECT_FALSE(eval_name("F", s));
  EXPECT_FALSE(eval_name("i", s));
  EXPECT_TRUE(eval_name("i", settings(complex)));
  EXPECT_FALSE(eval_name("c", s));
  EXPECT_FALSE(eval_name("sin", s));
  EXPECT_FALSE(eval_name("ans", s));
}

// Trees the parser never builds still meet their errors.
TEST(Evaluate, HandBuiltTrees) {
  ExprArena nodes;
  const Expr& affine = *nodes.make<node::AffineQuantity>(nodes.make<node::Name>("m"), "C");
  try {
    eval_expr(affine, {}, settings());
    ADD_FAILURE() << "no error";
  } catch (const CalcError& e) {
    EXPECT_EQ(e.message(), "Cannot convert m to K: they measure different things.");
  }
  const Expr& convert = *nodes.make<node::Convert>(nodes.make<node::Number>(Number::integer(1)), "parsec");
  try {
    eval_expr(convert, {}, settings());
    ADD_FAILURE() << "no error";
  } catch (const CalcError& e) {
    EXPECT_EQ(e.kind(), CalcError::Kind::UnknownUnit);
  }
}

std::string repeat(std::string_view piece, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

TEST(Evaluate, DeepestTreesAndLongChainsOnASmallStack) {
  run_on_small_stack([] {
    constexpr std::size_t limit = MAX_NESTING_DEPTH;
    struct DeepCase {
      std::string text;
      std::string expected;
    };
    const DeepCase cases[] = {
        {repeat("-", limit) + "7", "7"},
        {repeat("(1+1*", limit) + "1" + repeat(")", limit), std::to_string(limit + 1)},
        {repeat("-(1-", limit / 2) + "1" + repeat(")", limit / 2), "-127"},
        {"1" + repeat("^1", limit), "1"},
        {repeat("abs(", limit) + "7" + repeat(")", limit), "7"},
        {repeat("sin(", limit) + "0" + repeat(")", limit), "~"},
        {repeat("-(", limit / 2) + "5 km" + repeat(")", limit / 2), "5000 [m]"},
        {"1" + repeat("+1", 200'000), "200001"},
        {"2" + repeat(" 1", 200'000), "2"},
    };
    for (const auto& c : cases) EXPECT_EQ(eval(c.text), c.expected) << c.text.substr(0, 40);
    // A costly function at the bottom of the deepest tree, at the largest working precision.
    const std::string deep = repeat("(1+1*", limit - 1) + "atan(3)" + repeat(")", limit - 1);
    const Value v = evaluate(deep, {}, settings({.precision = 65535}));
    EXPECT_EQ(v.re.precision(), 217'735);
  });
}

}  // namespace
}  // namespace tallora
