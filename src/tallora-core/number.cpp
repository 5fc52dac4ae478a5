#include "tallora-core/number.hpp"

#include <bit>
#include <cstring>

#include "tallora-core/errors.hpp"
#include "tallora-core/invariant.hpp"

namespace tallora {

static_assert(GMP_LIMB_BITS == 64 && GMP_NAIL_BITS == 0, "small exact numbers are held in 64-bit limbs");
static_assert(sizeof(unsigned long) == sizeof(mp_limb_t), "limbs are passed to GMP and MPFR as unsigned long");

// The ceiling is taken by hand, so that the command line needs no libm (one library less to load).
std::uint32_t working_precision_bits(std::uint16_t digits) noexcept {
  const double d = digits == 0 ? 64.0 : static_cast<double>(digits);
  const double bits = d * 3.321928094887362;  // positive, below 2^18
  auto whole = static_cast<std::uint32_t>(bits);
  if (static_cast<double>(whole) < bits) ++whole;
  return whole + 32;
}

bool within_unit_interval(mpfr_srcptr x) noexcept {
  if (mpfr_nan_p(x)) return false;
  return mpfr_cmp_si_2exp(x, -1, 0) >= 0 && mpfr_cmp_si_2exp(x, 1, 0) <= 0;
}

namespace {

__extension__ typedef unsigned __int128 Wide;

std::uint64_t gcd(std::uint64_t a, std::uint64_t b) noexcept {
  if (a == 1 || b == 1) return 1;  // integers: the usual denominator
  if (a == 0) return b;
  if (b == 0) return a;
  const int shift = std::countr_zero(a | b);
  a >>= std::countr_zero(a);
  do {
    b >>= std::countr_zero(b);
    if (a > b) std::swap(a, b);
    b -= a;
  } while (b != 0);
  return a << shift;
}

constexpr Wide LIMB_BASE = Wide{1} << 64;

// A rational with sign and magnitudes of up to two limbs, on its way to a Number.
struct WideRational {
  bool negative;
  Wide num;
  Wide den;
};

}  // namespace

Number Number::integer(long value) noexcept {
  Number n(Uninitialised{});
  const auto magnitude = static_cast<std::uint64_t>(value);
  n.set_small(value < 0, value < 0 ? 0 - magnitude : magnitude, 1);
  return n;
}

Number Number::ratio(std::int64_t num, std::uint64_t den) noexcept {
  const auto raw = static_cast<std::uint64_t>(num);
  return ratio(num < 0, num < 0 ? 0 - raw : raw, den);
}

Number Number::ratio(bool negative, std::uint64_t magnitude, std::uint64_t den) noexcept {
  const std::uint64_t g = gcd(magnitude, den);
  Number n(Uninitialised{});
  n.set_small(negative, magnitude / g, den / g);
  return n;
}

Number Number::exact(mpq_srcptr q) {
  Number n(Uninitialised{});
  if (q->_mp_num._mp_size >= -1 && q->_mp_num._mp_size <= 1 && q->_mp_den._mp_size == 1) {
    n.set_small(q->_mp_num._mp_size < 0, q->_mp_num._mp_size == 0 ? 0 : q->_mp_num._mp_d[0], q->_mp_den._mp_d[0]);
    return n;
  }
  n.kind_ = Kind::Big;
  mpq_init(&n.u_.q);
  mpq_set(&n.u_.q, q);
  return n;
}

namespace {

// Read-only limbs of the exact zero 0/1. GMP never writes to an operand it only reads, and with
// no limbs allocated (alloc 0) it frees none.
mp_limb_t zero_limbs[2] = {0, 1};
const __mpq_struct zero_value = {{0, 0, &zero_limbs[0]}, {0, 1, &zero_limbs[1]}};

bool fits_small(mpq_srcptr q) noexcept {
  return q->_mp_num._mp_size >= -1 && q->_mp_num._mp_size <= 1 && q->_mp_den._mp_size == 1;
}

}  // namespace

// A small value is copied and `q` left alone; a big one is moved bitwise and `q` is left as the
// exact zero without storage, which the caller may only clear.
Number Number::exact_from(mpq_ptr q) noexcept {
  Number n(Uninitialised{});
  if (fits_small(q)) {
    n.set_small(q->_mp_num._mp_size < 0, q->_mp_num._mp_size == 0 ? 0 : q->_mp_num._mp_d[0], q->_mp_den._mp_d[0]);
    return n;
  }
  std::memcpy(static_cast<void*>(&n.u_.q), q, sizeof n.u_.q);
  n.kind_ = Kind::Big;
  std::memcpy(static_cast<void*>(q), &zero_value, sizeof zero_value);
  return n;
}

Number Number::approx(mpfr_srcptr x) {
  Number n(Uninitialised{});
  n.kind_ = Kind::Approx;
  mpfr_init2(&n.u_.f, mpfr_get_prec(x));
  mpfr_set(&n.u_.f, x, MPFR_RNDN);
  return n;
}

Number Number::approx_from(mpfr_ptr x) noexcept {
  Number n(Uninitialised{});
  n.kind_ = Kind::Approx;
  mpfr_init2(&n.u_.f, MPFR_PREC_MIN);
  mpfr_swap(&n.u_.f, x);
  return n;
}

Number::Number(const Number& other) {
  switch (other.kind_) {
    case Kind::Small: set_small(other.small_negative(), other.small_[0], other.small_[1]); return;
    case Kind::Big:
      kind_ = Kind::Big;
      mpq_init(&u_.q);
      mpq_set(&u_.q, &other.u_.q);
      return;
    case Kind::Approx:
      kind_ = Kind::Approx;
      mpfr_init2(&u_.f, mpfr_get_prec(&other.u_.f));
      mpfr_set(&u_.f, &other.u_.f, MPFR_RNDN);
      return;
  }
}

Number& Number::operator=(const Number& other) {
  if (this != &other) {
    Number copy(other);
    *this = std::move(copy);
  }
  return *this;
}

void Number::release_storage() noexcept {
  if (kind_ == Kind::Big)
    mpq_clear(&u_.q);
  else
    mpfr_clear(&u_.f);
}

namespace {

// Small operands, as sign, |numerator| and denominator.
struct Parts {
  bool negative;
  std::uint64_t num;
  std::uint64_t den;
};

// p/q ± r/t with gcd(q, t) taken out first, as GMP does: the result comes out reduced.
// False when the numerator needs more than 128 bits.
bool wide_sum(Parts a, Parts b, WideRational& out) noexcept {
  const std::uint64_t g = gcd(a.den, b.den);
  const std::uint64_t a_den = a.den / g;
  const std::uint64_t b_den = b.den / g;
  const Wide x = Wide{a.num} * b_den;
  const Wide y = Wide{b.num} * a_den;
  Wide t;
  if (a.negative == b.negative) {
    t = x + y;
    if (t < x) return false;
    out.negative = a.negative;
  } else if (x >= y) {
    t = x - y;
    out.negative = a.negative;
  } else {
    t = y - x;
    out.negative = b.negative;
  }
  if (t == 0) {
    out = {false, 0, 1};
    return true;
  }
  if (g == 1) {
    out.num = t;
    out.den = Wide{a.den} * b.den;
    return true;
  }
  const std::uint64_t g2 = gcd(static_cast<std::uint64_t>(t % g), g);
  out.num = g2 == 1 ? t : t / g2;
  out.den = Wide{a_den} * (b.den / g2);
  return true;
}

WideRational wide_product(Parts a, Parts b) noexcept {
  if (a.num == 0 || b.num == 0) return {false, 0, 1};
  const std::uint64_t g1 = gcd(a.num, b.den);
  const std::uint64_t g2 = gcd(b.num, a.den);
  return {a.negative != b.negative, Wide{a.num / g1} * (b.num / g2), Wide{a.den / g2} * (b.den / g1)};
}

// a / b for a non-zero b.
WideRational wide_quotient(Parts a, Parts b) noexcept {
  if (a.num == 0) return {false, 0, 1};
  const std::uint64_t g1 = gcd(a.num, b.num);
  const std::uint64_t g2 = gcd(a.den, b.den);
  return {a.negative != b.negative, Wide{a.num / g1} * (b.den / g2), Wide{a.den / g2} * (b.num / g1)};
}

void set_wide(mpz_ptr z, Wide magnitude, bool negative) {
  mp_limb_t* limbs = mpz_limbs_write(z, 2);
  limbs[0] = static_cast<mp_limb_t>(magnitude);
  limbs[1] = static_cast<mp_limb_t>(magnitude >> 64);
  const mp_size_t size = limbs[1] != 0 ? 2 : 1;
  mpz_limbs_finish(z, negative ? -size : size);
}

}  // namespace

Number Number::combine_exact(const Number& a, const Number& b, Op op) {
  if (a.kind_ == Kind::Small && b.kind_ == Kind::Small) {
    const Parts pa{a.small_negative(), a.small_[0], a.small_[1]};
    Parts pb{b.small_negative(), b.small_[0], b.small_[1]};
    WideRational r{};
    bool wide = true;
    switch (op) {
      case Op::Sub: pb.negative = !pb.negative && pb.num != 0; [[fallthrough]];
      case Op::Add: wide = wide_sum(pa, pb, r); break;
      case Op::Mul: r = wide_product(pa, pb); break;
      case Op::Div: r = wide_quotient(pa, pb); break;
    }
    if (wide) {
      Number out(Uninitialised{});
      if (r.num < LIMB_BASE && r.den < LIMB_BASE) {
        out.set_small(r.negative, static_cast<mp_limb_t>(r.num), static_cast<mp_limb_t>(r.den));
        return out;
      }
      out.kind_ = Kind::Big;
      mpq_init(&out.u_.q);
      set_wide(mpq_numref(&out.u_.q), r.num, r.negative);
      set_wide(mpq_denref(&out.u_.q), r.den, false);
      return out;
    }
  }
  Number out(Uninitialised{});
  out.kind_ = Kind::Big;
  mpq_init(&out.u_.q);
  switch (op) {
    case Op::Add: mpq_add(&out.u_.q, a.rational(), b.rational()); break;
    case Op::Sub: mpq_sub(&out.u_.q, a.rational(), b.rational()); break;
    case Op::Mul: mpq_mul(&out.u_.q, a.rational(), b.rational()); break;
    case Op::Div: mpq_div(&out.u_.q, a.rational(), b.rational()); break;
  }
  // A result that fits machine words goes back to the inline form.
  if (fits_small(&out.u_.q)) return exact(&out.u_.q);
  return out;
}

Number Number::combine(const Number& a, const Number& b, Op op, Range range) {
  if (a.is_exact() && b.is_exact()) return combine_exact(a, b, op);
  mpfr_prec_t p = MIN_ARITHMETIC_BITS;
  if (a.precision() > p) p = a.precision();
  if (b.precision() > p) p = b.precision();
  Number out(Uninitialised{});
  out.kind_ = Kind::Approx;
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
  switch (out.kind_) {
    case Kind::Small: out.u_.q._mp_num._mp_size = -out.u_.q._mp_num._mp_size; break;  // zero stays positive
    case Kind::Big: mpq_neg(&out.u_.q, &out.u_.q); break;
    case Kind::Approx: mpfr_neg(&out.u_.f, &out.u_.f, MPFR_RNDN); break;
  }
  return out;
}

Number Number::abs() const { return sign_bit() ? neg() : Number(*this); }

Number Number::to_float(mpfr_prec_t bits) const {
  if (bits < MPFR_PREC_MIN || bits > MPFR_PREC_MAX) invariant_failure("Number::to_float: invalid precision");
  Number out(Uninitialised{});
  out.kind_ = Kind::Approx;
  mpfr_init2(&out.u_.f, bits);
  set_float(&out.u_.f);
  return out;
}

// A small p/q is rounded once, as mpfr_set_q rounds it: p is exact in 64 bits, and dividing
// it by q rounds the true quotient. Rounding to nearest is symmetric, so the sign comes last.
void Number::set_float(mpfr_ptr out) const noexcept {
  switch (kind_) {
    case Kind::Small: {
      if (small_[1] == 1) {
        mpfr_set_ui(out, small_[0], MPFR_RNDN);
      } else {
        MPFR_DECL_INIT(numerator, 64);
        mpfr_set_ui(numerator, small_[0], MPFR_RNDN);
        mpfr_div_ui(out, numerator, small_[1], MPFR_RNDN);
      }
      if (small_negative()) mpfr_neg(out, out, MPFR_RNDN);
      return;
    }
    case Kind::Big: mpfr_set_q(out, &u_.q, MPFR_RNDN); return;
    case Kind::Approx: mpfr_set(out, &u_.f, MPFR_RNDN); return;
  }
}

std::uint64_t Number::numerator_bits() const noexcept {
  if (kind_ == Kind::Small) return static_cast<std::uint64_t>(std::bit_width(small_[0]));
  const mpz_srcptr num = mpq_numref(&u_.q);
  return mpz_sgn(num) == 0 ? 0 : mpz_sizeinbase(num, 2);
}

std::uint64_t Number::denominator_bits() const noexcept {
  if (kind_ == Kind::Small) return static_cast<std::uint64_t>(std::bit_width(small_[1]));
  return mpz_sizeinbase(mpq_denref(&u_.q), 2);
}

std::uint64_t Number::magnitude_bits() const noexcept {
  if (kind_ == Kind::Approx) return 0;
  return numerator_bits() + denominator_bits();
}

bool Number::integer_within(std::int64_t limit, std::int64_t& out) const noexcept {
  if (kind_ == Kind::Small) {
    if (small_[1] != 1 || small_[0] > static_cast<std::uint64_t>(limit)) return false;
    const auto magnitude = static_cast<std::int64_t>(small_[0]);
    out = small_negative() ? -magnitude : magnitude;
    return true;
  }
  const mpz_srcptr num = mpq_numref(&u_.q);
  if (kind_ != Kind::Big || mpz_cmp_ui(mpq_denref(&u_.q), 1) != 0 || !mpz_fits_slong_p(num)) return false;
  const long value = mpz_get_si(num);
  if (value < -limit || value > limit) return false;
  out = value;
  return true;
}

int Number::compare_magnitude(const Number& other) const {
  const Number a = abs();
  const Number b = other.abs();
  if (a.is_exact() && b.is_exact()) return mpq_cmp(a.rational(), b.rational());
  if (a.is_approx() && b.is_approx()) return mpfr_cmp(a.flt(), b.flt());
  if (a.is_exact()) return -mpfr_cmp_q(b.flt(), a.rational());
  return mpfr_cmp_q(a.flt(), b.rational());
}

bool Number::is_zero() const noexcept { return is_exact() ? u_.q._mp_num._mp_size == 0 : mpfr_zero_p(&u_.f) != 0; }

bool Number::sign_bit() const noexcept { return is_exact() ? u_.q._mp_num._mp_size < 0 : mpfr_signbit(&u_.f) != 0; }

}  // namespace tallora
