#include "tallora-core/decimal_quotient.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "tallora-core/big.hpp"

namespace tallora::detail {

namespace {

// 10^(MAX_WORD_SCALE + 19) times a word stays below 2^4096.
constexpr mp_size_t WORD_LIMBS = 64;
constexpr long MAX_STEP = 19;

constexpr std::array<mp_limb_t, MAX_STEP + 1> POWERS_OF_TEN = [] {
  std::array<mp_limb_t, MAX_STEP + 1> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

// x (n >= 1 limbs, room for the result) times 10^k; the new size.
mp_size_t times_power_of_ten(mp_limb_t* x, mp_size_t n, long k) {
  for (; k > 0; k -= MAX_STEP) {
    const mp_limb_t carry = mpn_mul_1(x, x, n, POWERS_OF_TEN[static_cast<std::size_t>(std::min(k, MAX_STEP))]);
    if (carry != 0) x[n++] = carry;
  }
  return n;
}

// Where the remainder r (cn limbs, r < c) lies against half the divisor c: r against c - r.
Rest rest_of(const mp_limb_t* r, const mp_limb_t* c, mp_size_t cn) {
  if (mpn_zero_p(r, cn)) return Rest::Zero;
  mp_limb_t other[WORD_LIMBS];
  mpn_sub_n(other, c, r, cn);
  const int side = mpn_cmp(r, other, cn);
  return side < 0 ? Rest::BelowHalf : side == 0 ? Rest::Half : Rest::AboveHalf;
}

void append_natural(std::string& out, mpz_srcptr z) {
  const std::size_t start = out.size();
  out.resize(start + mpz_sizeinbase(z, 10) + 1);
  mpz_get_str(out.data() + start, 10, z);
  out.resize(start + std::strlen(out.data() + start));
}

Rest word_quotient(std::string& out, mp_limb_t num, mp_limb_t den, long scale) {
  if (num == 0) {
    out += '0';
    return Rest::Zero;
  }
  mp_limb_t a[WORD_LIMBS], c[WORD_LIMBS];
  a[0] = num;
  c[0] = den;
  mp_size_t an = 1, cn = 1;
  if (scale > 0) an = times_power_of_ten(a, an, scale);
  if (scale < 0) cn = times_power_of_ten(c, cn, -scale);
  if (an < cn || (an == cn && mpn_cmp(a, c, an) < 0)) {
    out += '0';
    std::fill(a + an, a + cn, mp_limb_t{0});
    return rest_of(a, c, cn);
  }
  mp_limb_t quotient[WORD_LIMBS], remainder[WORD_LIMBS];
  mpn_tdiv_qr(quotient, remainder, 0, a, an, c, cn);
  mp_size_t qn = an - cn + 1;
  while (quotient[qn - 1] == 0) --qn;  // a >= c: the quotient is not zero
  mpz_t view;
  append_natural(out, mpz_roinit_n(view, quotient, qn));
  return rest_of(remainder, c, cn);
}

Rest big_quotient(std::string& out, mpq_srcptr q, long scale) {
  Mpz a, c, power, quotient, remainder;
  mpz_abs(a, mpq_numref(q));
  mpz_set(c, mpq_denref(q));
  if (scale != 0) {
    mpz_ui_pow_ui(power, 10, static_cast<unsigned long>(scale > 0 ? scale : -scale));
    mpz_mul(scale > 0 ? a : c, scale > 0 ? a : c, power);
  }
  mpz_tdiv_qr(quotient, remainder, a, c);
  append_natural(out, quotient);
  if (mpz_sgn(remainder.get()) == 0) return Rest::Zero;
  mpz_mul_2exp(remainder, remainder, 1);
  const int side = mpz_cmp(remainder, c);
  return side < 0 ? Rest::BelowHalf : side == 0 ? Rest::Half : Rest::AboveHalf;
}

}  // namespace

Rest append_scaled_quotient(std::string& out, mpq_srcptr q, long scale) {
  const mpz_srcptr num = mpq_numref(q);
  const mpz_srcptr den = mpq_denref(q);
  if (mpz_size(num) <= 1 && mpz_size(den) == 1 && scale <= MAX_WORD_SCALE && scale >= -MAX_WORD_SCALE)
    return word_quotient(out, mpz_getlimbn(num, 0), mpz_getlimbn(den, 0), scale);
  return big_quotient(out, q, scale);
}

bool rounds_up(Rest rest, bool odd, RoundingMode mode) noexcept {
  switch (mode) {
    case RoundingMode::HalfEven: return rest == Rest::AboveHalf || (rest == Rest::Half && odd);
    case RoundingMode::HalfUp: return rest == Rest::AboveHalf || rest == Rest::Half;
    case RoundingMode::TowardZero: return false;
  }
  return false;
}

bool increment_decimal(std::string& digits, std::size_t start) {
  std::size_t j = digits.size();
  while (j > start && digits[j - 1] == '9') digits[--j] = '0';
  if (j > start) {
    ++digits[j - 1];
    return false;
  }
  digits.insert(start, 1, '1');
  return true;
}

void exact_significant_digits(std::string& digits, long& exponent, std::size_t count, mpq_srcptr q, RoundingMode mode) {
  const auto n = static_cast<long>(count);
  long i = exponent;
  for (;;) {
    digits.clear();
    Rest rest = append_scaled_quotient(digits, q, n - i);
    const auto length = static_cast<long>(digits.size());
    if (digits[0] == '0') {  // |q|·10^(n - i) < 1
      i -= n;
      continue;
    }
    if (length != n && length != n + 1) {  // the quotient's length tells the exponent
      i += length - n;
      continue;
    }
    if (length == n + 1) {
      // One digit too many: it joins the rest.
      const char last = digits.back();
      digits.pop_back();
      ++i;
      if (last > '5' || (last == '5' && rest != Rest::Zero))
        rest = Rest::AboveHalf;
      else if (last == '5')
        rest = Rest::Half;
      else if (last != '0' || rest != Rest::Zero)
        rest = Rest::BelowHalf;
    }
    if (rounds_up(rest, ((digits.back() - '0') & 1) != 0, mode) && increment_decimal(digits, 0)) {
      digits.pop_back();  // 99.9 became 100: one place higher
      ++i;
    }
    exponent = i;
    return;
  }
}

long estimated_decimal_exponent(mpq_srcptr q) noexcept {
  // 10^(i-1) <= |q| < 10^i, and |q| > 2^(bn - 1 - bd); log10 2 taken as 1292913986 / 2^32, a
  // little below it.
  const auto bn = static_cast<std::int64_t>(mpz_sizeinbase(mpq_numref(q), 2));
  const auto bd = static_cast<std::int64_t>(mpz_sizeinbase(mpq_denref(q), 2));
  return static_cast<long>(((bn - 1 - bd) * 1292913986) >> 32) + 1;
}

}  // namespace tallora::detail
