#include "tallora-core/number.hpp"

#include <cmath>
#include <cstring>

#include "tallora-core/errors.hpp"
#include "tallora-core/invariant.hpp"

namespace tallora {

std::uint32_t working_precision_bits(std::uint16_t digits) noexcept {
  const double d = digits == 0 ? 64.0 : static_cast<double>(digits);
  return static_cast<std::uint32_t>(std::ceil(d * 3.321928094887362)) + 32;
}

bool within_unit_interval(mpfr_srcptr x) noexcept {
  if (mpfr_nan_p(x)) return false;
  return mpfr_cmp_si_2exp(x, -1, 0) >= 0 && mpfr_cmp_si_2exp(x, 1, 0) <= 0;
}

namespace {

// Read-only limbs of the exact zero 0/1. GMP never writes to an operand it only reads, and with
// no limbs allocated (alloc 0) it frees none.
mp_limb_t zero_limbs[2] = {0, 1};
const __mpq_struct zero_value = {{0, 0, &zero_limbs[0]}, {0, 1, &zero_limbs[1]}};

}  // namespace

mpq_srcptr Number::zero_rational() noexcept { return &zero_value; }

Number::Number() noexcept : exact_(true), stored_(false) {}

Number Number::integer(long value) {
  if (value == 0) return Number();
  Number n(true);
  mpz_set_si(mpq_numref(&n.u_.q), value);
  return n;
}

Number Number::exact(mpq_srcptr q) {
  Number n(true);
  mpq_set(&n.u_.q, q);
  return n;
}

// The rational is moved bitwise; `q` is left as the exact zero without storage, which the
// caller may only clear.
Number Number::exact_from(mpq_ptr q) noexcept {
  Number n;
  std::memcpy(static_cast<void*>(&n.u_.q), q, sizeof n.u_.q);
  n.stored_ = true;
  std::memcpy(static_cast<void*>(q), &zero_value, sizeof zero_value);
  return n;
}

Number Number::approx(mpfr_srcptr x) {
  Number n(false);
  mpfr_init2(&n.u_.f, mpfr_get_prec(x));
  mpfr_set(&n.u_.f, x, MPFR_RNDN);
  return n;
}

Number Number::approx_from(mpfr_ptr x) noexcept {
  Number n(false);
  mpfr_init2(&n.u_.f, MPFR_PREC_MIN);
  mpfr_swap(&n.u_.f, x);
  return n;
}

Number::Number(const Number& other) : exact_(other.exact_), stored_(other.stored_) {
  if (!stored_) return;
  if (exact_) {
    mpq_init(&u_.q);
    mpq_set(&u_.q, &other.u_.q);
  } else {
    mpfr_init2(&u_.f, mpfr_get_prec(&other.u_.f));
    mpfr_set(&u_.f, &other.u_.f, MPFR_RNDN);
  }
}

Number& Number::operator=(const Number& other) {
  if (this != &other) {
    Number copy(other);
    *this = std::move(copy);
  }
  return *this;
}

// GMP and MPFR structures hold only a pointer to their limbs, so a bitwise move is sound as long
// as the source is left without storage and never cleared twice.
Number::Number(Number&& other) noexcept : exact_(other.exact_), stored_(other.stored_) {
  std::memcpy(static_cast<void*>(&u_), &other.u_, sizeof u_);
  other.exact_ = true;
  other.stored_ = false;
}

Number& Number::operator=(Number&& other) noexcept {
  if (this != &other) {
    release();
    exact_ = other.exact_;
    stored_ = other.stored_;
    std::memcpy(static_cast<void*>(&u_), &other.u_, sizeof u_);
    other.exact_ = true;
    other.stored_ = false;
  }
  return *this;
}

Number::~Number() { release(); }

void Number::release() noexcept {
  if (!stored_) return;
  if (exact_)
    mpq_clear(&u_.q);
  else
    mpfr_clear(&u_.f);
}

Number Number::combine(const Number& a, const Number& b, Op op, Range range) {
  if (a.is_exact() && b.is_exact()) {
    Number out(true);
    switch (op) {
      case Op::Add: mpq_add(&out.u_.q, a.rational(), b.rational()); break;
      case Op::Sub: mpq_sub(&out.u_.q, a.rational(), b.rational()); break;
      case Op::Mul: mpq_mul(&out.u_.q, a.rational(), b.rational()); break;
      case Op::Div: mpq_div(&out.u_.q, a.rational(), b.rational()); break;
    }
    return out;
  }
  mpfr_prec_t p = MIN_ARITHMETIC_BITS;
  if (a.precision() > p) p = a.precision();
  if (b.precision() > p) p = b.precision();
  Number out(false);
  mpfr_ptr r = &out.u_.f;
  mpfr_init2(r, p);
  // An operand already at precision p is used in place: rounding it to p bits changes nothing.
  mpfr_t fa, fb;
  mpfr_srcptr pa = a.flt();
  mpfr_srcptr pb = b.flt();
  const bool own_a = a.is_exact() || a.precision() != p;
  const bool own_b = b.is_exact() || b.precision() != p;
  if (own_a) {
    mpfr_init2(fa, p);
    a.set_float(fa);
    pa = fa;
  }
  if (own_b) {
    mpfr_init2(fb, p);
    b.set_float(fb);
    pb = fb;
  }
  switch (op) {
    case Op::Add: mpfr_add(r, pa, pb, MPFR_RNDN); break;
    case Op::Sub: mpfr_sub(r, pa, pb, MPFR_RNDN); break;
    case Op::Mul: mpfr_mul(r, pa, pb, MPFR_RNDN); break;
    case Op::Div: mpfr_div(r, pa, pb, MPFR_RNDN); break;
  }
  if (own_a) mpfr_clear(fa);
  if (own_b) mpfr_clear(fb);
  // Finite operands only overflow here; refusing keeps every value finite.
  if (range == Range::Checked && !mpfr_number_p(r)) throw CalcError::non_finite_result();
  return out;
}

Number Number::add(const Number& a, const Number& b) { return combine(a, b, Op::Add, Range::Checked); }
Number Number::sub(const Number& a, const Number& b) { return combine(a, b, Op::Sub, Range::Checked); }
Number Number::mul(const Number& a, const Number& b) { return combine(a, b, Op::Mul, Range::Checked); }
Number Number::add_unbounded(const Number& a, const Number& b) { return combine(a, b, Op::Add, Range::Unbounded); }
Number Number::sub_unbounded(const Number& a, const Number& b) { return combine(a, b, Op::Sub, Range::Unbounded); }
Number Number::mul_unbounded(const Number& a, const Number& b) { return combine(a, b, Op::Mul, Range::Unbounded); }

Number Number::div(const Number& a, const Number& b) {
  if (b.is_zero()) throw CalcError::division_by_zero();
  return combine(a, b, Op::Div, Range::Checked);
}

Number Number::neg() const {
  Number out(*this);
  if (!out.stored_) return out;  // the exact zero
  if (exact_)
    mpq_neg(&out.u_.q, &out.u_.q);  // GMP keeps zero positive
  else
    mpfr_neg(&out.u_.f, &out.u_.f, MPFR_RNDN);
  return out;
}

Number Number::abs() const { return sign_bit() ? neg() : Number(*this); }

Number Number::to_float(mpfr_prec_t bits) const {
  if (bits < MPFR_PREC_MIN || bits > MPFR_PREC_MAX) invariant_failure("Number::to_float: invalid precision");
  Number out(false);
  mpfr_init2(&out.u_.f, bits);
  set_float(&out.u_.f);
  return out;
}

void Number::set_float(mpfr_ptr out) const noexcept {
  if (exact_)
    mpfr_set_q(out, rational(), MPFR_RNDN);
  else
    mpfr_set(out, &u_.f, MPFR_RNDN);
}

std::uint64_t Number::magnitude_bits() const noexcept {
  if (!exact_) return 0;
  const mpz_srcptr num = mpq_numref(rational());
  const std::uint64_t num_bits = mpz_sgn(num) == 0 ? 0 : mpz_sizeinbase(num, 2);
  return num_bits + mpz_sizeinbase(mpq_denref(rational()), 2);
}

int Number::compare_magnitude(const Number& other) const {
  const Number a = abs();
  const Number b = other.abs();
  if (a.exact_ && b.exact_) return mpq_cmp(a.rational(), b.rational());
  if (!a.exact_ && !b.exact_) return mpfr_cmp(a.flt(), b.flt());
  if (a.exact_) return -mpfr_cmp_q(b.flt(), a.rational());
  return mpfr_cmp_q(a.flt(), b.rational());
}

bool Number::is_zero() const noexcept { return exact_ ? mpq_sgn(rational()) == 0 : mpfr_zero_p(&u_.f) != 0; }

bool Number::sign_bit() const noexcept { return exact_ ? mpq_sgn(rational()) < 0 : mpfr_signbit(&u_.f) != 0; }

}  // namespace tallora
