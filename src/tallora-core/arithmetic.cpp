#include "tallora-core/arithmetic.hpp"

#include <algorithm>
#include <string_view>

#include "tallora-core/big.hpp"
#include "tallora-core/errors.hpp"
#include "tallora-core/invariant.hpp"

namespace tallora {

namespace {

constexpr std::string_view POWER = "power";
constexpr std::int64_t MAX_EXACT_EXPONENT = 1024;

const Number& part_or_zero(const std::optional<Number>& part) {
  static const Number zero;
  return part ? *part : zero;
}

void check_exact_size(std::uint64_t bits) {
  if (bits > EXACT_BITS_LIMIT) throw CalcError::exact_too_large();
}

// Size of p/q + r/t over the common denominator q*t, before it is reduced.
std::uint64_t sum_estimate(const Number& left, const Number& right) {
  if (!left.is_exact() || !right.is_exact()) return 0;
  const std::uint64_t p = left.numerator_bits();
  const std::uint64_t q = left.denominator_bits();
  const std::uint64_t r = right.numerator_bits();
  const std::uint64_t t = right.denominator_bits();
  return q + t + std::max(p + t, r + q) + 1;
}

Value add_or_subtract(BinaryOp op, const Value& lhs, const Value& rhs) {
  const bool add = op == BinaryOp::Add;
  if (lhs.dimension != rhs.dimension)
    throw CalcError::incompatible_dimensions(operand_description(lhs.dimension), operand_description(rhs.dimension),
                                             add ? "add" : "subtract");
  const std::uint64_t im_bits = (lhs.im ? lhs.im->magnitude_bits() : 0) + (rhs.im ? rhs.im->magnitude_bits() : 0);
  check_exact_size(sum_estimate(lhs.re, rhs.re) + im_bits);

  const auto apply = add ? Number::add : Number::sub;
  Value out = Value::real(apply(lhs.re, rhs.re), lhs.dimension);
  if (lhs.im || rhs.im) out.im = apply(part_or_zero(lhs.im), part_or_zero(rhs.im));
  return out;
}

Value product(const Value& lhs, const Value& rhs) {
  check_exact_size(lhs.magnitude_bits() + rhs.magnitude_bits());
  // Real operands: b·d is an exact 0, subtracting it changes nothing (not even the sign of a
  // zero), and the imaginary part is a zero that would be dropped; a·c alone is the same value.
  if (!lhs.im && !rhs.im) {
    Number re = Number::mul(lhs.re, rhs.re);
    return Value::real(std::move(re), lhs.dimension.combined(rhs.dimension, +1));
  }
  const Number& a = lhs.re;
  const Number& b = part_or_zero(lhs.im);
  const Number& c = rhs.re;
  const Number& d = part_or_zero(rhs.im);
  Number re = Number::sub(Number::mul(a, c), Number::mul(b, d));
  Number im = Number::add(Number::mul(a, d), Number::mul(b, c));
  const Dimension dimension = lhs.dimension.combined(rhs.dimension, +1);
  return Value{std::move(re), std::move(im), dimension, {}}.drop_zero_imaginary();
}

// (a + bi)/(c + di) for a non-zero divisor whose c·c + d·d leaves the range: a real divisor
// divides each part directly; a complex one is first scaled by the larger of |c| and |d|, so the
// scaled denominator lies between 1 and 2.
Value scaled_quotient(const Value& lhs, const Value& rhs) {
  const Number& a = lhs.re;
  const Number& c = rhs.re;
  if (!rhs.im || rhs.im->is_zero()) {
    Number re = Number::div(a, c);
    std::optional<Number> im;
    if (lhs.im) im = Number::div(*lhs.im, c);
    const Dimension dimension = lhs.dimension.combined(rhs.dimension, -1);
    return Value{std::move(re), std::move(im), dimension, {}}.drop_zero_imaginary();
  }
  const Number& b = part_or_zero(lhs.im);
  const Number& d = *rhs.im;
  const Number scale = c.compare_magnitude(d) >= 0 ? c.abs() : d.abs();
  const Number cs = Number::div(c, scale);
  const Number ds = Number::div(d, scale);
  const Number den = Number::add(Number::mul(cs, cs), Number::mul(ds, ds));
  Number re = Number::div(Number::div(Number::add(Number::mul(a, cs), Number::mul(b, ds)), den), scale);
  Number im = Number::div(Number::div(Number::sub(Number::mul(b, cs), Number::mul(a, ds)), den), scale);
  const Dimension dimension = lhs.dimension.combined(rhs.dimension, -1);
  return Value{std::move(re), std::move(im), dimension, {}}.drop_zero_imaginary();
}

// A value at the very bottom of MPFR's exponent range: zero, or the least positive magnitude, which
// is all an underflowed operation leaves.
bool at_bottom_of_range(const Number& x) {
  if (x.is_exact()) return false;
  mpfr_srcptr f = x.flt();
  return mpfr_zero_p(f) || (mpfr_regular_p(f) && mpfr_get_exp(f) == mpfr_get_emin() && mpfr_min_prec(f) == 1);
}

// The product x·y of non-zero operands left the exponent range: it overflowed, or it underflowed
// to what is left at the bottom of the range.
bool left_range(const Number& product, const Number& x, const Number& y) {
  if (!product.is_finite()) return true;
  return !x.is_zero() && !y.is_zero() && at_bottom_of_range(product);
}

Value quotient(const Value& lhs, const Value& rhs) {
  check_exact_size(lhs.magnitude_bits() + rhs.magnitude_bits());
  // Exact real operands: (a·c)/(c·c) reduces to a/c. (Approximate ones take every step below:
  // adding the exact 0 of b·d turns a product of -0 into +0.)
  if (!lhs.im && !rhs.im && lhs.re.is_exact() && rhs.re.is_exact()) {
    Number re = Number::div(lhs.re, rhs.re);
    return Value::real(std::move(re), lhs.dimension.combined(rhs.dimension, -1));
  }
  const Number& a = lhs.re;
  const Number& b = part_or_zero(lhs.im);
  const Number& c = rhs.re;
  const Number& d = part_or_zero(rhs.im);
  const bool zero_divisor = c.is_zero() && d.is_zero();
  // Each step rounds on its own, as ((ac + bd) + (bc - ad)i) / (cc + dd) is written; only when a
  // step leaves the range for a non-zero divisor is the quotient taken another way.
  const Number den = Number::add_unbounded(Number::mul_unbounded(c, c), Number::mul_unbounded(d, d));
  if (zero_divisor) throw CalcError::division_by_zero();
  if (at_bottom_of_range(den) || !den.is_finite()) return scaled_quotient(lhs, rhs);
  const Number ac = Number::mul_unbounded(a, c);
  const Number bd = Number::mul_unbounded(b, d);
  const Number bc = Number::mul_unbounded(b, c);
  const Number ad = Number::mul_unbounded(a, d);
  // A numerator product that underflowed to nothing would make a representable quotient 0.
  if (left_range(ac, a, c) || left_range(bd, b, d) || left_range(bc, b, c) || left_range(ad, a, d))
    return scaled_quotient(lhs, rhs);
  Number re_num = Number::add_unbounded(ac, bd);
  Number im_num = Number::sub_unbounded(bc, ad);
  if (!re_num.is_finite() || !im_num.is_finite()) return scaled_quotient(lhs, rhs);
  Number re = Number::div(re_num, den);
  Number im = Number::div(im_num, den);
  const Dimension dimension = lhs.dimension.combined(rhs.dimension, -1);
  return Value{std::move(re), std::move(im), dimension, {}}.drop_zero_imaginary();
}

bool is_zero_value(const Value& v) { return v.re.is_zero() && (!v.im || v.im->is_zero()); }

// base^n for an exact integer n in -1024..1024, by squaring, least significant bit first.
Value exact_integer_power(const Value& base, std::int64_t n) {
  if (n == 0 && is_zero_value(base)) throw CalcError::domain(std::string(POWER), "zero raised to zero");
  const std::uint64_t count = static_cast<std::uint64_t>(n < 0 ? -n : n);
  if (count != 0 && base.magnitude_bits() > EXACT_BITS_LIMIT / count) throw CalcError::exact_too_large();
  const Dimension dimension = base.dimension.scaled(static_cast<std::int32_t>(n));

  Value square{base.re, base.im, Dimension{}, {}};
  Value acc = Value::real(Number::integer(1));
  for (std::uint64_t bits = count; bits != 0;) {
    if (bits & 1) acc = product(acc, square);
    bits >>= 1;
    if (bits != 0) square = product(square, square);
  }
  if (n < 0) acc = quotient(Value::real(Number::integer(1)), acc);
  acc.dimension = dimension;
  return acc;
}

void require_finite(mpfr_srcptr x) {
  if (!mpfr_number_p(x)) throw CalcError::non_finite_result();
}

void require_reducible_angle(mpfr_srcptr angle) {
  if (mpfr_regular_p(angle) && mpfr_get_exp(angle) > MAX_TRIG_ARGUMENT_EXPONENT) throw CalcError::non_finite_result();
}

Number take(Mpfr& x) { return Number::approx_from(x.get()); }

// x = |base|^y = exp(y * ln x), every step rounded to nearest at the precision of `out`.
void real_power_magnitude(mpfr_ptr out, const Number& base, const Number& exponent) {
  const mpfr_prec_t p = mpfr_get_prec(out);
  Mpfr y(p);
  exponent.set_float(y);
  base.set_float(out);
  mpfr_abs(out, out, MPFR_RNDN);
  mpfr_log(out, out, MPFR_RNDN);
  mpfr_mul(out, y, out, MPFR_RNDN);
  mpfr_exp(out, out, MPFR_RNDN);
}

// (cos pi*y, sin pi*y), exact when y is an integer or a half-integer.
void half_turn_phase(mpfr_ptr cos_out, mpfr_ptr sin_out, const Number& y) {
  static_assert(sizeof(long) == 8, "a 64-bit long carries the exponent's numerator");
  if (y.is_exact() && mpz_fits_slong_p(mpq_numref(y.rational())) && mpz_cmp_ui(mpq_denref(y.rational()), 2) <= 0) {
    const long num = mpz_get_si(mpq_numref(y.rational()));
    if (mpz_cmp_ui(mpq_denref(y.rational()), 1) == 0) {
      mpfr_set_si(cos_out, num % 2 == 0 ? 1 : -1, MPFR_RNDN);
      mpfr_set_si(sin_out, 0, MPFR_RNDN);
    } else {
      mpfr_set_si(cos_out, 0, MPFR_RNDN);
      mpfr_set_si(sin_out, ((num % 4) + 4) % 4 == 1 ? 1 : -1, MPFR_RNDN);
    }
    return;
  }
  const mpfr_prec_t p = mpfr_get_prec(cos_out);
  Mpfr angle(p);
  y.set_float(angle);
  Mpfr pi(p);
  mpfr_const_pi(pi, MPFR_RNDN);
  mpfr_mul(angle, pi, angle, MPFR_RNDN);
  require_reducible_angle(angle);
  mpfr_cos(cos_out, angle, MPFR_RNDN);
  mpfr_sin(sin_out, angle, MPFR_RNDN);
}

Value real_power(const Number& a, const Number& c, mpfr_prec_t p, bool complex_mode) {
  if (a.is_zero()) {
    if (c.is_exact()) {
      if (c.sign_bit()) throw CalcError::division_by_zero();
      return Value::real(Number());
    }
    if (c.sign_bit()) throw CalcError::division_by_zero();
    if (c.is_zero()) throw CalcError::domain(std::string(POWER), "zero raised to zero");
    return Value::real(Number());
  }
  if (!a.sign_bit()) {
    Mpfr result(p);
    real_power_magnitude(result, a, c);
    require_finite(result);
    return Value::real(take(result));
  }
  if (!complex_mode) throw CalcError::domain(std::string(POWER), "negative base with non-integer exponent");

  Mpfr m(p);
  real_power_magnitude(m, a, c);
  Mpfr re(p), im(p);
  half_turn_phase(re, im, c);
  mpfr_mul(re, m, re, MPFR_RNDN);
  mpfr_mul(im, m, im, MPFR_RNDN);
  require_finite(re);
  require_finite(im);
  return Value{take(re), take(im), Dimension{}, {}}.drop_zero_imaginary();
}

// (a + bi)^(c + di) through polar form: exp((c + di)(ln r + i theta)).
Value complex_power(const Value& base, const Value& exponent, mpfr_prec_t p) {
  Mpfr a(p), b(p), c(p), d(p);
  base.re.set_float(a);
  part_or_zero(base.im).set_float(b);
  exponent.re.set_float(c);
  part_or_zero(exponent.im).set_float(d);

  if (mpfr_zero_p(a.get()) && mpfr_zero_p(b.get())) {
    if (!mpfr_zero_p(d.get()) || mpfr_sgn(c.get()) <= 0)
      throw CalcError::domain(std::string(POWER), "zero raised to a non-positive or complex power");
    return Value::real(Number());
  }

  Mpfr log_r(p);
  mpfr_fmma(log_r, a, a, b, b, MPFR_RNDN);
  mpfr_sqrt(log_r, log_r, MPFR_RNDN);
  mpfr_log(log_r, log_r, MPFR_RNDN);

  Mpfr theta(p);
  if (mpfr_zero_p(a.get())) {
    if (mpfr_zero_p(b.get())) {
      mpfr_set_zero(theta, +1);
    } else {
      mpfr_const_pi(theta, MPFR_RNDN);
      mpfr_div_si(theta, theta, mpfr_sgn(b.get()) < 0 ? -2 : 2, MPFR_RNDN);
    }
  } else {
    mpfr_div(theta, b, a, MPFR_RNDN);
    mpfr_atan(theta, theta, MPFR_RNDN);
    if (mpfr_sgn(a.get()) < 0) {
      Mpfr pi(p);
      mpfr_const_pi(pi, MPFR_RNDN);
      if (mpfr_signbit(b.get()))
        mpfr_sub(theta, theta, pi, MPFR_RNDN);
      else
        mpfr_add(theta, theta, pi, MPFR_RNDN);
    }
  }

  Mpfr u(p), v(p);
  mpfr_fmms(u, c, log_r, d, theta, MPFR_RNDN);
  mpfr_fmma(v, d, log_r, c, theta, MPFR_RNDN);
  Mpfr m(p);
  mpfr_exp(m, u, MPFR_RNDN);
  Mpfr re(p), im(p);
  require_reducible_angle(v);
  mpfr_cos(re, v, MPFR_RNDN);
  mpfr_mul(re, m, re, MPFR_RNDN);
  mpfr_sin(im, v, MPFR_RNDN);
  mpfr_mul(im, m, im, MPFR_RNDN);
  require_finite(re);
  require_finite(im);
  return Value{take(re), take(im), Dimension{}, {}}.drop_zero_imaginary();
}

Value power(const Value& base, const Value& exponent, std::uint16_t precision, bool complex_mode) {
  if (!exponent.dimension.is_dimensionless()) throw CalcError::dimensional_function(std::string(POWER));
  const Number& y = exponent.re;
  if (std::int64_t n = 0; exponent.is_real() && y.integer_within(MAX_EXACT_EXPONENT, n))
    return exact_integer_power(base, n);

  if (!base.dimension.is_dimensionless()) throw CalcError::invalid_exponent();
  const mpfr_prec_t p = std::max({static_cast<mpfr_prec_t>(working_precision_bits(precision)), base.re.precision(),
                                  y.precision(), MIN_ARITHMETIC_BITS});
  if (base.im || exponent.im) {
    if (!complex_mode) throw CalcError::complex_disabled();
    return complex_power(base, exponent, p);
  }
  return real_power(base.re, y, p, complex_mode);
}

}  // namespace

std::string operand_description(const Dimension& dimension) {
  if (dimension.is_dimensionless()) return "a plain number";
  return "a value in " + dimension.text();
}

Value Value::checked_mul(Value lhs, Value rhs) { return product(lhs, rhs); }

Value Value::checked_div(Value lhs, Value rhs) { return quotient(lhs, rhs); }

Value detail::apply_binary(BinaryOp op, const Value& lhs, const Value& rhs, std::uint16_t precision,
                           bool complex_mode) {
  switch (op) {
    case BinaryOp::Add:
    case BinaryOp::Subtract: return add_or_subtract(op, lhs, rhs);
    case BinaryOp::Multiply: return product(lhs, rhs);
    case BinaryOp::Divide: return quotient(lhs, rhs);
    case BinaryOp::Power: return power(lhs, rhs, precision, complex_mode);
  }
  invariant_failure("eval_binary: unknown operator");
}

Value eval_binary(BinaryOp op, Value lhs, Value rhs, std::uint16_t precision, bool complex_mode) {
  return detail::apply_binary(op, lhs, rhs, precision, complex_mode);
}

}  // namespace tallora
