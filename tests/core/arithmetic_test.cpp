#include "tallora-core/arithmetic.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tallora-core/big.hpp"
#include "tallora-core/errors.hpp"

// Expected floats below are written as exact hex literals; they come from
// tests/core/tools/reference_floats.py, which repeats each rounding step with Python fractions.

namespace tallora {
namespace {

using Kind = CalcError::Kind;

constexpr Dimension METRE = Dimension::of(1);
constexpr Dimension SECOND = Dimension::of(0, 0, 1);

Number q(long num, unsigned long den = 1) {
  Mpq r;
  mpq_set_si(r, num, den);
  mpq_canonicalize(r);
  return Number::exact(r);
}

/// num/den rounded to nearest at `bits`.
Number flt(long num, unsigned long den, mpfr_prec_t bits) { return q(num, den).to_float(bits); }

Number signed_zero(int sign, mpfr_prec_t bits = 64) {
  Mpfr z(bits);
  mpfr_set_zero(z, sign);
  return Number::approx(z);
}

/// 2^k (or 1/2^k), exact.
Number power_of_two(unsigned long k, bool reciprocal = false) {
  Mpq r;
  mpz_setbit(mpq_numref(r.get()), k);
  if (reciprocal) mpq_inv(r, r);
  return Number::exact(r);
}

/// 2^k as an approximate number near the top of MPFR's exponent range.
Number huge_float(long k) {
  Mpfr x(64);
  mpfr_set_ui_2exp(x, 1, k, MPFR_RNDN);
  return Number::approx(x);
}

Value real(Number re, Dimension d = {}) { return Value::real(std::move(re), d); }
Value cplx(Number re, Number im, Dimension d = {}) { return Value{std::move(re), std::move(im), d, {}}; }

Value apply(BinaryOp op, const Value& lhs, const Value& rhs, std::uint16_t digits = 0, bool complex_mode = false) {
  return eval_binary(op, lhs.clone(), rhs.clone(), digits, complex_mode);
}

bool is_exact(const Number& n, long num, unsigned long den = 1) {
  return n.is_exact() && mpq_cmp_si(n.rational(), num, den) == 0;
}

std::string show(const Number& n) {
  if (n.is_exact()) return std::string("exact ") + mpq_get_str(nullptr, 10, n.rational());
  char* text = nullptr;
  mpfr_asprintf(&text, "%Ra (%ld bits)", n.flt(), static_cast<long>(n.precision()));
  std::string out(text);
  mpfr_free_str(text);
  return out;
}

void expect_float(const Number& n, mpfr_prec_t bits, const char* hex) {
  ASSERT_TRUE(n.is_approx()) << show(n);
  EXPECT_EQ(n.precision(), bits);
  Mpfr expected(bits);
  ASSERT_EQ(mpfr_set_str(expected, hex, 0, MPFR_RNDN), 0) << hex;
  EXPECT_TRUE(mpfr_equal_p(n.flt(), expected) && mpfr_signbit(n.flt()) == mpfr_signbit(expected.get()))
      << show(n) << " expected " << hex;
}

CalcError thrown(const std::function<void()>& f) {
  try {
    f();
  } catch (const CalcError& e) {
    return e;
  }
  ADD_FAILURE() << "no CalcError thrown";
  return CalcError::parse("no error", 0);
}

struct ErrorCase {
  const char* name;
  BinaryOp op;
  Value lhs, rhs;
  bool complex_mode;
  Kind kind;
  std::string_view message;  // empty: not checked
};

void expect_errors(std::initializer_list<ErrorCase> cases) {
  for (const auto& c : cases) {
    const CalcError e = thrown([&] { apply(c.op, c.lhs, c.rhs, 0, c.complex_mode); });
    EXPECT_EQ(e.kind(), c.kind) << c.name << ": " << e.message();
    if (!c.message.empty()) {
      EXPECT_EQ(e.message(), c.message) << c.name;
    }
  }
}

// ---- addition and subtraction

TEST(AddSubtract, ExactResults) {
  EXPECT_TRUE(is_exact(apply(BinaryOp::Add, real(q(1, 3)), real(q(1, 6))).re, 1, 2));
  EXPECT_TRUE(is_exact(apply(BinaryOp::Add, real(q(1, 10)), real(q(2, 10))).re, 3, 10));

  // A zero imaginary part survives + and -.
  const Value kept = apply(BinaryOp::Add, cplx(q(1), q(1)), cplx(q(1), q(-1)));
  EXPECT_TRUE(is_exact(kept.re, 2));
  ASSERT_TRUE(kept.im.has_value());
  EXPECT_TRUE(is_exact(*kept.im, 0));

  // Only the right side is complex: subtraction negates its imaginary part.
  const Value negated = apply(BinaryOp::Subtract, real(q(1)), cplx(q(2), q(3)));
  EXPECT_TRUE(is_exact(negated.re, -1));
  ASSERT_TRUE(negated.im.has_value());
  EXPECT_TRUE(is_exact(*negated.im, -3));

  const Value metres = apply(BinaryOp::Subtract, real(q(5), METRE), real(q(7, 2), METRE));
  EXPECT_TRUE(is_exact(metres.re, 3, 2));
  EXPECT_EQ(metres.dimension, METRE);
}

TEST(AddSubtract, LoneImaginaryPartIsCombinedWithExactZero) {
  // (1 + x i) + 2 computes x + 0, so a 64-bit imaginary part comes back at the 199-bit floor.
  const Value sum = apply(BinaryOp::Add, cplx(q(1), flt(1, 3, 64)), real(q(2)));
  ASSERT_TRUE(sum.im.has_value());
  EXPECT_EQ(sum.im->precision(), 199);
  EXPECT_EQ(mpfr_cmp(sum.im->flt(), flt(1, 3, 64).flt()), 0);
}

TEST(AddSubtract, DifferentDimensionsAreRefusedWithDescriptions) {
  const Dimension newton = Dimension::of(1, 1, -2);
  expect_errors({
      {"m + s", BinaryOp::Add, real(q(2), METRE), real(q(3), SECOND), false, Kind::IncompatibleDimensions,
       "Cannot add a value in m and a value in s. Only × and ÷ combine different units; + and − need both sides in "
       "the same one."},
      {"m - 3", BinaryOp::Subtract, real(q(2), METRE), real(q(3)), false, Kind::IncompatibleDimensions,
       "Cannot subtract a value in m and a plain number. Only × and ÷ combine different units; + and − need both "
       "sides in the same one."},
      {"3 + N", BinaryOp::Add, real(q(3)), real(q(1), newton), false, Kind::IncompatibleDimensions,
       "Cannot add a plain number and a value in m · kg · s^-2. Only × and ÷ combine different units; + and − need "
       "both sides in the same one."},
  });
  EXPECT_EQ(operand_description(Dimension{}), "a plain number");
  EXPECT_EQ(operand_description(Dimension::of(0, 0, 0, 0, 0, 0, 0, 1)), "a value in B");
}

TEST(AddSubtract, SizeEstimateCountsTheCommonDenominator) {
  // 1/2^k + 1/2^k: the operands hold 2k + 4 bits, but the sum over the common
  // denominator is estimated at 3k + 5 bits.
  const Value small = real(power_of_two(100000, true));
  EXPECT_EQ(thrown([&] { apply(BinaryOp::Add, small, small); }).kind(), Kind::ExactTooLarge);
  EXPECT_NO_THROW(apply(BinaryOp::Multiply, small, small));

  // 2^k + 1 is estimated at k + 5 bits: allowed up to the limit, refused one bit above.
  EXPECT_NO_THROW(apply(BinaryOp::Add, real(power_of_two(262139)), real(q(1))));
  EXPECT_EQ(thrown([&] { apply(BinaryOp::Subtract, real(power_of_two(262140)), real(q(1))); }).kind(),
            Kind::ExactTooLarge);

  // Imaginary parts count their own bits; an approximate real part counts nothing.
  EXPECT_EQ(thrown([&] { apply(BinaryOp::Add, cplx(q(1), power_of_two(262138)), real(q(1))); }).kind(),
            Kind::ExactTooLarge);
  EXPECT_TRUE(apply(BinaryOp::Add, real(flt(1, 3, 64)), real(power_of_two(262142))).re.is_approx());
}

TEST(AddSubtract, ApproximateOverflowIsRefused) {
  const Value top = real(huge_float((1L << 30) - 2));
  EXPECT_EQ(thrown([&] { apply(BinaryOp::Add, top, top); }).kind(), Kind::NonFiniteResult);
  EXPECT_EQ(thrown([&] { Number::sub(top.re, top.re.neg()); }).kind(), Kind::NonFiniteResult);
}

// ---- multiplication and division

TEST(Multiply, ExactAndComplexProducts) {
  const Value conj = apply(BinaryOp::Multiply, cplx(q(1), q(1)), cplx(q(1), q(-1)));
  EXPECT_TRUE(is_exact(conj.re, 2));
  EXPECT_FALSE(conj.im.has_value());

  const Value z = apply(BinaryOp::Multiply, cplx(q(1), q(2)), cplx(q(3), q(-4)));
  EXPECT_TRUE(is_exact(z.re, 11));
  ASSERT_TRUE(z.im.has_value());
  EXPECT_TRUE(is_exact(*z.im, 2));

  const Value speed = apply(BinaryOp::Multiply, real(q(2), METRE), real(q(3), Dimension::of(0, 0, -1)));
  EXPECT_TRUE(is_exact(speed.re, 6));
  EXPECT_EQ(speed.dimension, Dimension::of(1, 0, -1));

  // An approximate factor makes an approximate zero imaginary part, which is dropped.
  // 1/3 at 64 bits is rounded up, so three times it is 1 + 2^-65, exact at 199 bits.
  const Value scaled = apply(BinaryOp::Multiply, real(flt(1, 3, 64)), real(q(3)));
  EXPECT_FALSE(scaled.im.has_value());
  expect_float(scaled.re, 199, "0x20000000000000001p-65");
}

TEST(Multiply, ComplexApproximateProductRoundsEachStep) {
  // (x + 2/7 i)(5 - 1/9 i), x = 1/3 at 64 bits: re = x·5 - (2/7)(-1/9), im = x(-1/9) + (2/7)·5.
  const Value z = apply(BinaryOp::Multiply, cplx(flt(1, 3, 64), q(2, 7)), cplx(q(5), q(-1, 9)));
  expect_float(z.re, 199, "0x36596596596596598041041041041041041041041041041041p-197");
  ASSERT_TRUE(z.im.has_value());
  expect_float(*z.im, 199, "0x590ee643b990ee643a69a69a69a69a69a69a69a69a69a69a69p-198");
}

TEST(Multiply, SizeIsCheckedBeforeDimensions) {
  // Operands of 2^k hold k + 2 bits each.
  EXPECT_NO_THROW(apply(BinaryOp::Multiply, real(power_of_two(131070)), real(power_of_two(131070))));
  EXPECT_EQ(thrown([&] { apply(BinaryOp::Multiply, real(power_of_two(131070)), real(power_of_two(131071))); }).kind(),
            Kind::ExactTooLarge);
  expect_errors({
      {"m^100 * m^28", BinaryOp::Multiply, real(q(1), Dimension::of(100)), real(q(1), Dimension::of(28)), false,
       Kind::DimensionOverflow, ""},
      {"too large before overflow", BinaryOp::Multiply, real(power_of_two(200000), Dimension::of(100)),
       real(power_of_two(200000), Dimension::of(28)), false, Kind::ExactTooLarge, ""},
      {"approximate overflow", BinaryOp::Multiply, real(huge_float((1L << 30) - 2)), real(q(4)), false,
       Kind::NonFiniteResult, ""},
  });
}

TEST(Divide, ExactQuotients) {
  const Value z = apply(BinaryOp::Divide, cplx(q(1), q(2)), cplx(q(3), q(-4)));
  EXPECT_TRUE(is_exact(z.re, -1, 5));
  ASSERT_TRUE(z.im.has_value());
  EXPECT_TRUE(is_exact(*z.im, 2, 5));

  const Value speed = apply(BinaryOp::Divide, real(q(6), METRE), real(q(4), SECOND));
  EXPECT_TRUE(is_exact(speed.re, 3, 2));
  EXPECT_EQ(speed.dimension, Dimension::of(1, 0, -1));

  const Value real_quotient = apply(BinaryOp::Divide, cplx(q(2), q(4)), cplx(q(1), q(2)));
  EXPECT_TRUE(is_exact(real_quotient.re, 2));
  EXPECT_FALSE(real_quotient.im.has_value());
}

TEST(Divide, ApproximateQuotientIsTakenStepByStep) {
  // 1 / c is computed as (1·c) / (c·c); for c = 1/7 at 199 bits that is one ulp above 7,
  // where the single rounded quotient would be 7 - 1 ulp.
  const Value r = apply(BinaryOp::Divide, real(q(1)), real(flt(1, 7, 199)));
  expect_float(r.re, 199, "0x70000000000000000000000000000000000000000000000001p-196");
  EXPECT_FALSE(r.im.has_value());

  const Value z = apply(BinaryOp::Divide, cplx(flt(1, 3, 64), q(2, 7)), cplx(q(5), q(-1, 9)));
  expect_float(z.re, 199, "0x42eeec7800ddcfb227193c4120d11a767cb258294d017aed7bp-202");
  ASSERT_TRUE(z.im.has_value());
  expect_float(*z.im, 199, "0x7800ddcfb204fb6a4120d11a767cb258294d017aed7ac882d5p-203");
}

TEST(Divide, ProductThatUnderflowsToTheLeastMagnitudeTakesTheTrueQuotient) {
  // a·c = 3·2^-1073741826 lies below MPFR's least positive value 2^-1073741824 and rounds up to
  // it; the quotient a/c = 3·2^-126258178 is representable and is what division gives.
  Mpfr a(199), c(199), expected(199);
  mpfr_set_ui_2exp(a, 3, -600000002, MPFR_RNDN);
  mpfr_set_ui_2exp(c, 1, -473741824, MPFR_RNDN);
  mpfr_div(expected, a, c, MPFR_RNDN);
  const Value r = apply(BinaryOp::Divide, real(Number::approx(a)), real(Number::approx(c)));
  ASSERT_TRUE(r.re.is_approx());
  EXPECT_TRUE(mpfr_equal_p(r.re.flt(), expected.get())) << show(r.re);
  EXPECT_FALSE(r.im.has_value());
}

TEST(Divide, Errors) {
  expect_errors({
      {"1/0", BinaryOp::Divide, real(q(1)), real(q(0)), false, Kind::DivisionByZero,
       "Cannot divide by zero. Change the denominator and try again."},
      {"1/approx(0)", BinaryOp::Divide, real(q(1)), real(signed_zero(+1)), false, Kind::DivisionByZero, ""},
      {"1/approx(-0)", BinaryOp::Divide, real(q(1)), real(signed_zero(-1)), false, Kind::DivisionByZero, ""},
      {"(2+i)/0", BinaryOp::Divide, cplx(q(2), q(1)), real(q(0)), false, Kind::DivisionByZero, ""},
      {"1/(0+0i)", BinaryOp::Divide, real(q(1)), cplx(signed_zero(-1), q(0)), false, Kind::DivisionByZero, ""},
      {"too large before zero", BinaryOp::Divide, real(power_of_two(262143)), real(q(0)), false, Kind::ExactTooLarge,
       ""},
      {"m / m^-128", BinaryOp::Divide, real(q(1), METRE), real(q(1), Dimension::of(-127)), false,
       Kind::DimensionOverflow, ""},
  });
}

// ---- power

TEST(Power, ExactIntegerExponents) {
  struct Case {
    const char* name;
    Value base;
    long exponent;
    long re_num;
    unsigned long re_den;
    long im_num;  // with im_den 0: no imaginary part
    unsigned long im_den;
    Dimension dimension;
  };
  const Case cases[] = {
      {"2^10", real(q(2)), 10, 1024, 1, 0, 0, {}},
      {"2^-3", real(q(2)), -3, 1, 8, 0, 0, {}},
      {"(-2/3)^3", real(q(-2, 3)), 3, -8, 27, 0, 0, {}},
      {"0^5", real(q(0)), 5, 0, 1, 0, 0, {}},
      {"(1+i)^8", cplx(q(1), q(1)), 8, 16, 1, 0, 0, {}},
      {"(1+2i)^-2", cplx(q(1), q(2)), -2, -3, 25, -4, 25, {}},
      {"(2 m)^3", real(q(2), METRE), 3, 8, 1, 0, 0, Dimension::of(3)},
      {"(2 m)^-2", real(q(2), METRE), -2, 1, 4, 0, 0, Dimension::of(-2)},
      {"(3 kg)^0", real(q(3), Dimension::of(0, 1)), 0, 1, 1, 0, 0, {}},
      {"approx(2)^0", real(flt(2, 1, 64)), 0, 1, 1, 0, 0, {}},
      {"(1 m)^-128", real(q(1), METRE), -128, 1, 1, 0, 0, Dimension::of(-128)},
  };
  for (const auto& c : cases) {
    const Value r = apply(BinaryOp::Power, c.base, real(q(c.exponent)));
    EXPECT_TRUE(is_exact(r.re, c.re_num, c.re_den)) << c.name << ": " << show(r.re);
    EXPECT_EQ(r.im.has_value(), c.im_den != 0) << c.name;
    if (r.im && c.im_den != 0) {
      EXPECT_TRUE(is_exact(*r.im, c.im_num, c.im_den)) << c.name << ": " << show(*r.im);
    }
    EXPECT_EQ(r.dimension, c.dimension) << c.name;
  }

  Mpz two_1024;
  mpz_ui_pow_ui(two_1024, 2, 1024);
  const Value big = apply(BinaryOp::Power, real(q(2)), real(q(1024)));
  ASSERT_TRUE(big.re.is_exact());
  EXPECT_EQ(mpz_cmp(mpq_numref(big.re.rational()), two_1024), 0);
}

TEST(Power, ApproximateBaseWithIntegerExponentUsesRepeatedProducts) {
  // x^3 = x·(x·x) and x^-3 = x^3 / (x^3·x^3), each product rounded at 199 bits.
  const Value cube = apply(BinaryOp::Power, real(flt(1, 3, 64)), real(q(3)));
  expect_float(cube.re, 199, "0x4bda12f684bda12fda12f684bda12f6884bda12f684bda13p-195");
  EXPECT_FALSE(cube.im.has_value());
  const Value inverse = apply(BinaryOp::Power, real(flt(1, 3, 64)), real(q(-3)));
  expect_float(inverse.re, 199, "0x6bffffffffffffff5e00000000000000a1ffffffffffffff79p-194");
}

TEST(Power, ExactSizeLimit) {
  // A 300-bit integer holds 301 bits with its denominator: 301 x 870 fits, 301 x 1000 does not.
  Mpz n;
  mpz_setbit(n, 299);
  mpz_add_ui(n, n, 12345);
  Mpq base;
  mpq_set_z(base, n);
  const Value b = real(Number::exact(base));
  EXPECT_EQ(thrown([&] { apply(BinaryOp::Power, b, real(q(1000))); }).kind(), Kind::ExactTooLarge);
  EXPECT_EQ(thrown([&] { apply(BinaryOp::Power, b, real(q(-1000))); }).kind(), Kind::ExactTooLarge);

  const Value r = apply(BinaryOp::Power, b, real(q(870)));
  Mpz expected;
  mpz_pow_ui(expected, n, 870);
  ASSERT_TRUE(r.re.is_exact());
  EXPECT_EQ(mpz_cmp(mpq_numref(r.re.rational()), expected), 0);

  // An approximate base costs no exact size.
  EXPECT_TRUE(apply(BinaryOp::Power, real(Number::exact(base).to_float(64)), real(q(1000))).re.is_approx());
}

TEST(Power, RealExponentUsesExpOfProductWithLog) {
  struct Case {
    const char* name;
    Value base, exponent;
    std::uint16_t digits;
    mpfr_prec_t bits;
    const char* hex;
  };
  const Case cases[] = {
      {"2^(1/2), automatic", real(q(2)), real(q(1, 2)), 0, 245,
       "0x16a09e667f3bcc908b2fb1366ea957d3e3adec17512775099da2f590b06673p-244"},
      {"2^(1/2), 16 digits: the 199-bit floor", real(q(2)), real(q(1, 2)), 16, 199,
       "0x5a827999fcef32422cbec4d9baa55f4f8eb7b05d449dd42677p-198"},
      {"2^(1/2), 100 digits", real(q(2)), real(q(1, 2)), 100, 365,
       "0x16a09e667f3bcc908b2fb1366ea957d3e3adec17512775099da2f590b0667322a95f90608757145875163fcdfb9p-360"},
      {"a 300-bit base raises the precision", real(flt(10, 3, 300)), real(q(1, 2)), 16, 300,
       "0x3a6c7a3091b97d2c09a0543d56f7e5d6f0a18d6215a898fb3e74ba990a47e0d823ef798dbe3p-297"},
      {"a 300-bit exponent raises the precision", real(q(2)), real(flt(1, 2, 300)), 16, 300,
       "0x2d413cccfe779921165f626cdd52afa7c75bd82ea24eea133b45eb2160cce64552bf20c10ebp-297"},
      {"2^1025 leaves the exact path", real(q(2)), real(q(1025)), 0, 245,
       "0x1ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffd8bp780"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Value r = eval_binary(BinaryOp::Power, c.base.clone(), c.exponent.clone(), c.digits, false);
    expect_float(r.re, c.bits, c.hex);
    EXPECT_FALSE(r.im.has_value());
  }
}

TEST(Power, NegativeBaseInComplexMode) {
  const auto pow = [](long num, Value exponent) { return apply(BinaryOp::Power, real(q(num)), exponent, 0, true); };
  const Value cube_root = pow(-8, real(q(1, 3)));
  expect_float(cube_root.re, 245, "0x1p0");
  ASSERT_TRUE(cube_root.im.has_value());
  expect_float(*cube_root.im, 245, "0x1bb67ae8584caa73b25742d7078b83b8925d834cc53da4798c720a6486e459p-244");

  // Half-integer exponents take the exact phase: the real part is an approximate +0 and stays.
  const Value root = pow(-4, real(q(1, 2)));
  expect_float(root.re, 245, "0");
  ASSERT_TRUE(root.im.has_value());
  expect_float(*root.im, 245, "0x1p1");
  const Value inverse_root = pow(-4, real(q(-1, 2)));
  ASSERT_TRUE(inverse_root.im.has_value());
  expect_float(*inverse_root.im, 245, "-0x1p-1");
  const Value i = pow(-1, real(q(1, 2)));
  ASSERT_TRUE(i.im.has_value());
  expect_float(*i.im, 245, "0x1p0");
  const Value minus_i = pow(-1, real(q(7, 2)));
  ASSERT_TRUE(minus_i.im.has_value());
  expect_float(*minus_i.im, 245, "-0x1p0");

  // Integers outside -1024..1024 take the phase (±1, 0); the zero imaginary part goes.
  const Value even = pow(-2, real(q(2000)));
  expect_float(even.re, 245, "0x1fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffb1p1755");
  EXPECT_FALSE(even.im.has_value());
  const Value odd = pow(-1, real(q(2001)));
  expect_float(odd.re, 245, "-0x1p0");
  EXPECT_FALSE(odd.im.has_value());
}

TEST(Power, ComplexPath) {
  struct Case {
    const char* name;
    Value base, exponent;
    const char* re;
    const char* im;  // nullptr: no imaginary part
  };
  const Case cases[] = {
      {"i^i", cplx(q(0), q(1)), cplx(q(0), q(1)),
       "0x1a9bcc46f767df3b6d8adbb620cbe8d4d342ef16b4111b0724dca999b116ffp-247", nullptr},
      {"(-3-4i)^(1/3+1/5 i)", cplx(q(-3), q(-4)), cplx(q(1, 3), q(1, 5)),
       "0x137ba4f47dd3d991c9a5702ff69f7c533ac54fb60269e42cf4d46fd8702ad7p-243",
       "-0x1139706d1e6eb422e63608c5334f12181465d21c283f0831b2659f49fc730fp-244"},
      {"(-3+4i)^(1/2-2i)", cplx(q(-3), q(4)), cplx(q(1, 2), q(-2)),
       "-0x1820562587f171a9c5f6825e0131658038e8161d457eec2238426c3aef0a29p-238",
       "-0x1414fcc401c8c5a9b7b772e2dea64a785757cba3c97b4f9f520e45a57884bfp-237"},
      {"(2+i)^(1/2)", cplx(q(2), q(1)), real(q(1, 2)),
       "0x1749199c6dc180964f2cb6bc17b14fc7ce1187cb016aba966fd5d750a5956fp-244",
       "0x15fce63a0fd5ed7b6b4ba91e6aad0eeee4c786b4882225b1bc8e3a53e03d45p-246"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Value r = apply(BinaryOp::Power, c.base, c.exponent, 0, true);
    expect_float(r.re, 245, c.re);
    ASSERT_EQ(r.im.has_value(), c.im != nullptr);
    if (c.im) {
      expect_float(*r.im, 245, c.im);
    }
    EXPECT_TRUE(r.dimension.is_dimensionless());
  }

  // A zero base gives the exact 0 for a positive real exponent.
  for (const Value& exponent : {real(q(1, 2)), cplx(flt(5, 2, 64), signed_zero(-1))}) {
    const Value zero = apply(BinaryOp::Power, cplx(q(0), signed_zero(+1)), exponent, 0, true);
    EXPECT_TRUE(is_exact(zero.re, 0));
    EXPECT_FALSE(zero.im.has_value());
  }
}

TEST(Power, ZeroBaseOnTheRealPath) {
  for (const Value& exponent : {real(q(1, 2)), real(flt(1, 2, 64)), real(q(5000))}) {
    const Value r = apply(BinaryOp::Power, real(signed_zero(-1)), exponent);
    EXPECT_TRUE(is_exact(r.re, 0)) << show(exponent.re);
  }
}

TEST(Power, Errors) {
  constexpr std::string_view zero_to_zero = "`power` is undefined for zero raised to zero.";
  constexpr std::string_view negative_base = "`power` is undefined for negative base with non-integer exponent.";
  constexpr std::string_view complex_zero = "`power` is undefined for zero raised to a non-positive or complex power.";
  const BinaryOp pow = BinaryOp::Power;
  expect_errors({
      {"2^(3 m)", pow, real(q(2)), real(q(3), METRE), true, Kind::DimensionalFunction,
       "`power` needs a dimensionless value. Convert or normalize the unit first."},
      {"(2 m)^(1 m) names the exponent first", pow, real(q(2), METRE), real(q(1), METRE), true,
       Kind::DimensionalFunction, ""},
      {"(2 m)^1025", pow, real(q(2), METRE), real(q(1025)), true, Kind::InvalidExponent,
       "Exponentiation requires a dimensionless integer exponent in the range -1024 to 1024."},
      {"(2 m)^(1/2)", pow, real(q(2), METRE), real(q(1, 2)), true, Kind::InvalidExponent, ""},
      {"(m^64)^2", pow, real(q(1), Dimension::of(64)), real(q(2)), true, Kind::DimensionOverflow, ""},
      {"0^0", pow, real(q(0)), real(q(0)), true, Kind::Domain, zero_to_zero},
      {"(approx -0 + 0i)^0", pow, cplx(signed_zero(-1), q(0)), real(q(0)), true, Kind::Domain, zero_to_zero},
      {"0^approx(0)", pow, real(q(0)), real(signed_zero(+1)), true, Kind::Domain, zero_to_zero},
      {"0^-1", pow, real(q(0)), real(q(-1)), true, Kind::DivisionByZero, ""},
      {"0^(-1/2)", pow, real(q(0)), real(q(-1, 2)), true, Kind::DivisionByZero, ""},
      {"0^approx(-0)", pow, real(q(0)), real(signed_zero(-1)), true, Kind::DivisionByZero, ""},
      {"(-8)^(1/3) real mode", pow, real(q(-8)), real(q(1, 3)), false, Kind::Domain, negative_base},
      {"(-2)^2000 real mode", pow, real(q(-2)), real(q(2000)), false, Kind::Domain, negative_base},
      {"i^(1/2) real mode", pow, cplx(q(0), q(1)), real(q(1, 2)), false, Kind::ComplexDisabled, ""},
      {"2^(1+0i) real mode", pow, real(q(2)), cplx(q(1), q(0)), false, Kind::ComplexDisabled, ""},
      {"0^i", pow, real(q(0)), cplx(q(0), q(1)), true, Kind::Domain, complex_zero},
      {"(0+0i)^(-1/2)", pow, cplx(q(0), q(0)), real(q(-1, 2)), true, Kind::Domain, complex_zero},
      {"10^(10^10)", pow, real(q(10)), real(q(10000000000)), true, Kind::NonFiniteResult, ""},
      {"(-10)^(10^10+1)", pow, real(q(-10)), real(q(10000000001)), true, Kind::NonFiniteResult, ""},
      {"(1+i)^(10^10)", pow, cplx(q(1), q(1)), real(q(10000000000)), true, Kind::NonFiniteResult, ""},
      {"approx(2^(2^29))^4", pow, real(huge_float(1L << 29)), real(q(4)), true, Kind::NonFiniteResult, ""},
  });
}

TEST(EvalBinary, ResultsCarryNoDisplayUnit) {
  Value celsius = real(q(37315, 100), Dimension::of(0, 0, 0, 0, 1));
  celsius.unit = "C";
  Value kelvin = real(q(0), Dimension::of(0, 0, 0, 0, 1));
  kelvin.unit = "K";
  for (BinaryOp op : {BinaryOp::Add, BinaryOp::Subtract, BinaryOp::Multiply, BinaryOp::Divide})
    EXPECT_FALSE(apply(op, celsius, op == BinaryOp::Divide ? celsius : kelvin).unit.has_value());
  EXPECT_FALSE(apply(BinaryOp::Power, celsius, real(q(2))).unit.has_value());
  EXPECT_FALSE(apply(BinaryOp::Power, celsius, real(q(0))).unit.has_value());
}

}  // namespace
}  // namespace tallora
