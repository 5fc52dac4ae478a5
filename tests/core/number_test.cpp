#include "tallora-core/number.hpp"

#include <gtest/gtest.h>

#include "tallora-core/big.hpp"
#include "tallora-core/errors.hpp"
#include "tallora-core/value.hpp"

namespace tallora {
namespace {

Number q(long num, unsigned long den = 1) {
  Mpq r;
  mpq_set_si(r, num, den);
  mpq_canonicalize(r);
  return Number::exact(r);
}

Number approx(double x, mpfr_prec_t p) {
  Mpfr f(p);
  mpfr_set_d(f, x, MPFR_RNDN);
  return Number::approx(f);
}

bool equals_exact(const Number& n, long num, unsigned long den = 1) {
  return n.is_exact() && mpq_cmp_si(n.rational(), num, den) == 0;
}

TEST(Number, ExactArithmeticStaysReducedAndExact) {
  EXPECT_TRUE(equals_exact(Number::add(q(1, 3), q(1, 6)), 1, 2));
  EXPECT_TRUE(equals_exact(Number::sub(q(1, 3), q(1, 3)), 0));
  EXPECT_TRUE(equals_exact(Number::mul(q(2, 3), q(3, 4)), 1, 2));
  EXPECT_TRUE(equals_exact(Number::div(q(1), q(-3)), -1, 3));
  const Number r = Number::div(q(4), q(6));
  EXPECT_EQ(mpz_cmp_ui(mpq_denref(r.rational()), 3), 0);
}

TEST(Number, ApproximatePrecisionIsAtLeastTheFloor) {
  struct Case {
    Number a, b;
    mpfr_prec_t expected;
  };
  const Case cases[] = {
      {q(1, 3), approx(0.5, 64), 199},
      {approx(0.5, 300), q(2), 300},
      {approx(0.5, 10), approx(0.25, 250), 250},
  };
  for (const auto& c : cases) {
    for (auto op : {Number::add, Number::sub, Number::mul, Number::div}) {
      const Number r = op(c.a, c.b);
      EXPECT_TRUE(r.is_approx());
      EXPECT_EQ(r.precision(), c.expected);
    }
  }
}

TEST(Number, ExactOperandIsConvertedAsAWholeRational) {
  // 1/3 + 0 at 199 bits must be the float nearest one third, not 1.0/3.0 rounded twice.
  const Number r = Number::add(q(1, 3), approx(0.0, 64));
  Mpfr expected(199);
  Mpq third;
  mpq_set_ui(third, 1, 3);
  mpfr_set_q(expected, third, MPFR_RNDN);
  EXPECT_EQ(mpfr_cmp(r.flt(), expected), 0);
}

TEST(Number, DivisionByAnyZeroFails) {
  Mpfr negzero(64);
  mpfr_set_zero(negzero, -1);
  for (const Number& zero : {q(0), Number::approx(negzero), approx(0.0, 300)}) {
    try {
      Number::div(q(1), zero);
      ADD_FAILURE() << "no error";
    } catch (const CalcError& e) {
      EXPECT_EQ(e.kind(), CalcError::Kind::DivisionByZero);
    }
  }
}

TEST(Number, NegAndAbsOfZeros) {
  const Number z = q(0).neg();
  EXPECT_TRUE(z.is_exact());
  EXPECT_FALSE(z.sign_bit());
  Mpfr negzero(64);
  mpfr_set_zero(negzero, -1);
  const Number a = Number::approx(negzero).abs();
  EXPECT_TRUE(a.is_approx());
  EXPECT_FALSE(a.sign_bit());
  EXPECT_EQ(a.precision(), 64);
  EXPECT_TRUE(approx(0.0, 64).neg().sign_bit());
  EXPECT_TRUE(equals_exact(q(-7, 2).abs(), 7, 2));
}

TEST(Number, MagnitudeBits) {
  EXPECT_EQ(q(0).magnitude_bits(), 1u);
  EXPECT_EQ(q(1).magnitude_bits(), 2u);
  EXPECT_EQ(q(3, 4).magnitude_bits(), 5u);
  EXPECT_EQ(q(-8, 3).magnitude_bits(), 6u);
  EXPECT_EQ(approx(1e300, 500).magnitude_bits(), 0u);
}

TEST(Number, CopiesAreDeepAndMovesLeaveZero) {
  Number a = approx(1.5, 77);
  Number b = a;
  EXPECT_EQ(b.precision(), 77);
  EXPECT_NE(a.flt()->_mpfr_d, b.flt()->_mpfr_d);
  Number c = std::move(a);
  EXPECT_TRUE(a.is_exact());
  EXPECT_TRUE(a.is_zero());
  EXPECT_EQ(c.precision(), 77);
  c = q(5, 7);
  b = c;
  EXPECT_TRUE(equals_exact(b, 5, 7));
  b = std::move(c);
  EXPECT_TRUE(equals_exact(b, 5, 7));
}

TEST(WorkingPrecision, DigitsToBits) {
  const std::pair<std::uint16_t, std::uint32_t> cases[] = {
      {0, 245}, {1, 36}, {2, 39}, {16, 86}, {50, 199}, {64, 245}, {256, 883}, {65535, 217735},
  };
  for (auto [digits, bits] : cases) EXPECT_EQ(working_precision_bits(digits), bits) << digits;
}

TEST(WithinUnitInterval, EndsIncluded) {
  Mpfr x(53);
  mpfr_set_si(x, 1, MPFR_RNDN);
  EXPECT_TRUE(within_unit_interval(x));
  mpfr_nextabove(x);
  EXPECT_FALSE(within_unit_interval(x));
  mpfr_set_si(x, -1, MPFR_RNDN);
  EXPECT_TRUE(within_unit_interval(x));
  mpfr_nextbelow(x);
  EXPECT_FALSE(within_unit_interval(x));
  mpfr_set_nan(x);
  EXPECT_FALSE(within_unit_interval(x));
}

TEST(Value, DropZeroImaginaryLooksOnlyAtZeros) {
  Mpfr tiny(64);
  mpfr_set_str(tiny, "1e-300", 10, MPFR_RNDN);
  Mpfr negzero(64);
  mpfr_set_zero(negzero, -1);
  Value kept{q(1), Number::approx(tiny), {}, {}};
  EXPECT_TRUE(std::move(kept).drop_zero_imaginary().im.has_value());
  Value dropped{q(1), Number::approx(negzero), {}, {}};
  EXPECT_FALSE(std::move(dropped).drop_zero_imaginary().im.has_value());
  Value exact_zero{q(1), q(0), {}, {}};
  EXPECT_FALSE(std::move(exact_zero).drop_zero_imaginary().im.has_value());
}

}  // namespace
}  // namespace tallora
