#include "tallora-core/number.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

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

// Exact numbers of up to one machine word per part are computed without GMP; each operation
// must give GMP's reduced result, whether it stays within a word or grows past one.
class ExactAgainstGmp : public ::testing::Test {
protected:
  // Parts around the word boundaries, and a few with common factors.
  static std::vector<Number> operands() {
    const char* texts[] = {
        "0",
        "1",
        "-1",
        "2",
        "3/2",
        "-7/3",
        "1/6",
        "10",
        "5/18446744073709551615",
        "4294967296",
        "-4294967297/65536",
        "9223372036854775807",
        "-9223372036854775808",
        "18446744073709551615",
        "-18446744073709551615/2",
        "18446744073709551614/18446744073709551615",
        "18446744073709551616",
        "-18446744073709551617/3",
        "1/18446744073709551616",
        "340282366920938463463374607431768211455",
        "12345678901234567890123/98765",
        "6148914691236517205/6148914691236517206",
        "-12297829382473034410/7",
    };
    std::vector<Number> out;
    for (const char* t : texts) out.push_back(from_text(t));
    return out;
  }
  static Number from_text(const char* text) {
    Mpq r;
    mpq_set_str(r, text, 10);
    mpq_canonicalize(r);
    return Number::exact(r);
  }
  static std::string text(mpq_srcptr r) {
    char* s = mpq_get_str(nullptr, 10, r);
    std::string out(s);
    void (*free_function)(void*, std::size_t);
    mp_get_memory_functions(nullptr, nullptr, &free_function);
    free_function(s, std::strlen(s) + 1);
    return out;
  }
};

TEST_F(ExactAgainstGmp, FourOperations) {
  const std::vector<Number> values = operands();
  using Operation = Number (*)(const Number&, const Number&);
  using GmpOperation = void (*)(mpq_ptr, mpq_srcptr, mpq_srcptr);
  const std::pair<Operation, GmpOperation> operations[] = {
      {Number::add, mpq_add}, {Number::sub, mpq_sub}, {Number::mul, mpq_mul}, {Number::div, mpq_div}};
  for (const Number& a : values) {
    for (const Number& b : values) {
      for (const auto& [ours, gmp] : operations) {
        if (ours == Number::div && b.is_zero()) continue;
        Mpq expected;
        gmp(expected, a.rational(), b.rational());
        const Number r = ours(a, b);
        ASSERT_TRUE(r.is_exact());
        EXPECT_EQ(text(r.rational()), text(expected)) << text(a.rational()) << " and " << text(b.rational());
        const std::uint64_t numerator_bits =
            mpq_sgn(expected.get()) == 0 ? 0 : mpz_sizeinbase(mpq_numref(expected.get()), 2);
        EXPECT_EQ(r.magnitude_bits(), numerator_bits + mpz_sizeinbase(mpq_denref(expected.get()), 2));
        EXPECT_EQ(r.sign_bit(), mpq_sgn(expected.get()) < 0);
        EXPECT_EQ(r.is_integer(), mpz_cmp_ui(mpq_denref(expected.get()), 1) == 0);
      }
    }
  }
}

TEST_F(ExactAgainstGmp, CopiesMovesAndSigns) {
  for (const Number& a : operands()) {
    const std::string expected = text(a.rational());
    Number copy = a;
    Number moved = std::move(copy);
    std::vector<Number> grown;  // moved again as the vector grows
    for (int k = 0; k < 9; ++k) grown.push_back(moved);
    for (const Number& g : grown) EXPECT_EQ(text(g.rational()), expected);
    Mpq negated;
    mpq_neg(negated, a.rational());
    EXPECT_EQ(text(a.neg().rational()), text(negated));
    EXPECT_EQ(text(a.abs().rational()), text(mpq_sgn(a.rational()) < 0 ? negated.get() : a.rational()));
  }
}

TEST_F(ExactAgainstGmp, RoundedOnceToAnyPrecision) {
  // Below 64 bits a numerator that is first rounded on its own would round twice.
  for (const Number& a : operands()) {
    for (mpfr_prec_t bits : {2, 24, 53, 63, 64, 65, 86, 199}) {
      Mpfr expected(bits);
      mpfr_set_q(expected, a.rational(), MPFR_RNDN);
      const Number f = a.to_float(bits);
      EXPECT_TRUE(mpfr_equal_p(f.flt(), expected.get())) << text(a.rational()) << " at " << bits;
      EXPECT_EQ(mpfr_signbit(f.flt()), mpfr_signbit(expected.get()));
    }
  }
}

TEST(Number, IntegerWithinALimit) {
  const struct {
    Number n;
    std::int64_t limit;
    bool within;
    std::int64_t value;
  } cases[] = {
      {Number::integer(1024), 1024, true, 1024}, {Number::integer(-1024), 1024, true, -1024},
      {Number::integer(1025), 1024, false, 0},   {Number::ratio(3, 2), 1024, false, 0},
      {Number::integer(0), 0, true, 0},          {Number::integer(-5).to_float(64), 1024, false, 0},
  };
  for (const auto& c : cases) {
    std::int64_t value = 0;
    EXPECT_EQ(c.n.integer_within(c.limit, value), c.within) << c.n.canonical_text();
    if (c.within) {
      EXPECT_EQ(value, c.value);
    }
  }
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
