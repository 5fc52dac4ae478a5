#include "tallora-core/format.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>

#include "tallora-core/big.hpp"
#include "tallora-core/decimal_quotient.hpp"
#include "tallora-core/utf8.hpp"

namespace tallora {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// Scratch space for MPFR's digit strings: on the stack for the usual precisions.
class CharBuffer {
public:
  explicit CharBuffer(std::size_t size) {
    if (size > sizeof stack_) heap_ = std::make_unique<char[]>(size);
  }
  char* data() noexcept { return heap_ ? heap_.get() : stack_; }

private:
  char stack_[128];
  std::unique_ptr<char[]> heap_;
};

void append_long(std::string& out, long value) {
  char buf[24];
  const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  out.append(buf, end);
}

long floor_div(long a, long b) {
  long q = a / b;
  if (a % b != 0 && (a < 0) != (b < 0)) --q;
  return q;
}

void append_place_decimal_point(std::string& out, std::string_view sign, std::string_view digits, long k) {
  out += sign;
  const auto len = static_cast<long>(digits.size());
  if (k < 1) {
    out += "0.";
    out.append(static_cast<std::size_t>(-k), '0');
    out += digits;
  } else if (k < len) {
    out += digits.substr(0, static_cast<std::size_t>(k));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(k));
  } else {
    out += digits;
    out.append(static_cast<std::size_t>(k - len), '0');
  }
}

void append_exponent_text(std::string& out, std::string_view sign, std::string_view digits, long exponent) {
  out += sign;
  out += digits.front();
  if (digits.size() > 1) {
    out += '.';
    out += digits.substr(1);
  }
  out += 'e';
  append_long(out, exponent);
}

bool all_ascii_digits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Writes an integer part of ASCII digits with the grouping separator between its groups.
void append_groups(std::string& out, std::string_view digits, const DisplaySettings& settings) {
  const std::size_t len = digits.size();
  const char32_t sep = settings.locale.grouping_separator;
  if (settings.grouping_style == GroupingStyle::Standard) {
    for (std::size_t j = 0; j < len; ++j) {
      if (j > 0 && (len - j) % 3 == 0) append_utf8(out, sep);
      out += digits[j];
    }
    return;
  }
  if (len < 4) {
    out += digits;
    return;
  }
  // Indian: the last three digits, then pairs counted from the right.
  const std::size_t head = len - 3;
  for (std::size_t j = 0; j < len; ++j) {
    if (j > 0 && (j == head || (j < head && (head - j) % 2 == 0))) append_utf8(out, sep);
    out += digits[j];
  }
}

void append_grouped(std::string& out, std::string_view text, const DisplaySettings& settings) {
  for (const char split : {'/', ' '}) {
    if (const std::size_t at = text.find(split); at != npos) {
      append_grouped(out, text.substr(0, at), settings);
      out += split;
      append_grouped(out, text.substr(at + 1), settings);
      return;
    }
  }
  const std::size_t e = text.find_first_of("eE");
  std::string_view mantissa = text.substr(0, e);
  const std::string_view tail = e == npos ? std::string_view{} : text.substr(e);
  if (!mantissa.empty() && mantissa.front() == '-') {
    out += '-';
    mantissa.remove_prefix(1);
  }
  const std::size_t dot = mantissa.find('.');
  const std::string_view integer = mantissa.substr(0, dot);
  if (settings.grouping && integer.size() >= settings.grouping_min_digits && all_ascii_digits(integer))
    append_groups(out, integer, settings);
  else
    out += integer;
  if (dot != npos) {
    append_utf8(out, settings.locale.decimal_separator);
    out += mantissa.substr(dot + 1);
  }
  out += tail;
}

std::string grouped(std::string text, const DisplaySettings& settings) {
  // Without grouping and with "." as the separator, grouping would copy the text unchanged.
  if (!settings.grouping && settings.locale.decimal_separator == U'.') return text;
  std::string out;
  out.reserve(text.size() + text.size() / 2 + 4);
  append_grouped(out, text, settings);
  return out;
}

// Exact fraction formats: "n/d" (or "n"), and "w n/d" with a truncated whole part.
void append_fraction(std::string& out, mpq_srcptr q, bool mixed) {
  const mpz_srcptr num = mpq_numref(q);
  const mpz_srcptr den = mpq_denref(q);
  const bool whole = mpz_cmp_ui(den, 1) == 0;
  if (!mixed || whole) {
    detail::append_decimal(out, num);
    if (!whole) {
      out += '/';
      detail::append_decimal(out, den);
    }
    return;
  }
  Mpz quotient, remainder;
  mpz_tdiv_qr(quotient, remainder, num, den);
  if (mpz_sgn(quotient.get()) != 0) {
    detail::append_decimal(out, quotient);
    out += ' ';
    mpz_abs(remainder, remainder);
  }
  detail::append_decimal(out, remainder);
  out += '/';
  detail::append_decimal(out, den);
}

// 3.33 bits per decimal digit: beyond this binary exponent the integer part alone is too long.
constexpr mpfr_exp_t MAX_POSITIONAL_EXPONENT = MAX_POSITIONAL_DIGITS * 10 / 3;

// y times 10^scale, each step rounded to nearest at y's precision. True when every step was exact,
// as it always is when y has 4·scale bits to spare for the factor 5^scale.
bool scale_by_power_of_ten(mpfr_ptr y, unsigned scale) {
  constexpr unsigned max_step = sizeof(unsigned long) >= 8 ? 19 : 9;
  bool exact = true;
  for (unsigned left = scale; left > 0;) {
    const unsigned step = std::min(left, max_step);
    unsigned long factor = 1;
    for (unsigned j = 0; j < step; ++j) factor *= 10;
    exact = mpfr_mul_ui(y, y, factor, MPFR_RNDN) == 0 && exact;
    left -= step;
  }
  return exact;
}

void round_to_integer(mpfr_ptr y, RoundingMode mode) {
  switch (mode) {
    case RoundingMode::HalfEven: mpfr_rint_roundeven(y, y, MPFR_RNDN); break;
    case RoundingMode::HalfUp: mpfr_rint_round(y, y, MPFR_RNDN); break;
    case RoundingMode::TowardZero: mpfr_rint_trunc(y, y, MPFR_RNDN); break;
  }
}

// Puts the sign and the point into the digits of an integer |k| written from `start` on: the last
// W digits after the point, the integer part "0" when there are no more. A zero takes no sign.
void place_fixed_point(std::string& out, std::size_t start, bool negative, unsigned places) {
  if (negative && (out.size() != start + 1 || out[start] != '0')) out.insert(start++, 1, '-');
  if (places == 0) return;
  const std::size_t len = out.size() - start;
  if (len <= places) out.insert(start, places - len + 1, '0');
  out.insert(out.size() - places, 1, '.');
}

// The integer held by the float k, with W of its digits after the point.
void append_integer_float(std::string& out, mpfr_srcptr k, unsigned places) {
  Mpz integer;
  mpfr_get_z(integer, k, MPFR_RNDN);
  const bool negative = mpz_sgn(integer.get()) < 0;
  mpz_abs(integer, integer);
  const std::size_t start = out.size();
  detail::append_decimal(out, integer);
  place_fixed_point(out, start, negative, places);
}

// "fixed" with W places of an approximate value: the float as it is, times 10^scale in a float with
// room for every product, so exactly; then rounded to an integer by the mode.
void append_fixed_float(std::string& out, mpfr_srcptr x, mpfr_prec_t bits, unsigned places, unsigned scale,
                        RoundingMode mode) {
  Mpfr y(std::max(bits, mpfr_get_prec(x)) + 4 * static_cast<mpfr_prec_t>(scale) + 32);
  mpfr_set(y, x, MPFR_RNDN);
  scale_by_power_of_ten(y, scale);
  round_to_integer(y, mode);
  append_integer_float(out, y, places);
}

// "fixed" with W places of an exact value: |v|·10^scale rounded to an integer by the mode, exactly.
// Machine words are divided out. A wider value goes through one float of the working precision
// plus 4·scale + 32 bits, whose error is bounded: when the integers that both ends of that bound
// round to agree, that is the answer; otherwise (a tie, or a value as close to one as the bound)
// the value is divided out too. False, with nothing written, when the integer part would be longer
// than MAX_POSITIONAL_DIGITS.
bool append_fixed_exact(std::string& out, const Number& value, mpfr_prec_t bits, unsigned places, unsigned scale,
                        RoundingMode mode) {
  bool negative = false;
  std::uint64_t num = 0, den = 0;
  if (!value.word_parts(negative, num, den)) {
    const mpfr_prec_t precision = bits + 4 * static_cast<mpfr_prec_t>(scale) + 32;
    Mpfr y(precision);
    bool exact = mpfr_set_q(y, value.rational(), MPFR_RNDN) == 0;
    if (mpfr_get_exp(y) > MAX_POSITIONAL_EXPONENT) return false;
    exact = scale_by_power_of_ten(y, scale) && exact;
    if (exact) {
      round_to_integer(y, mode);
      append_integer_float(out, y, places);
      return true;
    }
    // One rounding in the conversion and one per step (at most 15), each within 2^-precision of
    // its result: together below 2^(e - precision + 4) for y = 0.m × 2^e.
    Mpfr error(2), low(precision), high(precision);
    mpfr_set_ui_2exp(error, 1, mpfr_get_exp(y) - precision + 6, MPFR_RNDN);
    mpfr_sub(low, y, error, MPFR_RNDD);
    mpfr_add(high, y, error, MPFR_RNDU);
    round_to_integer(low, mode);
    round_to_integer(high, mode);
    if (mpfr_equal_p(low, high)) {
      append_integer_float(out, low, places);
      return true;
    }
    negative = value.sign_bit();
  }
  const std::size_t start = out.size();
  const detail::Rest rest = detail::append_scaled_quotient(out, value.rational(), static_cast<long>(scale));
  if (detail::rounds_up(rest, ((out.back() - '0') & 1) != 0, mode)) detail::increment_decimal(out, start);
  place_fixed_point(out, start, negative, places);
  return true;
}

// A non-zero value's N significant digits rounded by the mode: its sign, the digits and the
// decimal exponent i of ±0.digits × 10^i.
struct Significant {
  std::string_view sign;
  std::string_view digits;
  long exponent = 0;
};

// Adds one to n decimal digits in place; all nines become "100…0" and true is returned.
bool raise_digits(char* digits, std::size_t n) {
  std::size_t j = n;
  while (j > 0 && digits[j - 1] == '9') digits[--j] = '0';
  if (j > 0) {
    ++digits[j - 1];
    return false;
  }
  digits[0] = '1';
  return true;
}

// Digits that guard the rounding of a wide exact value (below).
constexpr std::size_t GUARD_DIGITS = 8;

// N digits from a writer of digit strings as decimal_digits writes them
// (`digits_of(out, exponent, count, rnd)`, rnd MPFR_RNDN or MPFR_RNDZ): "half-even" and
// "toward-zero" as MPFR rounds, "half-up" from N + 1 digits toward zero, raised when the last is
// 5 or more. `buffer` holds at least N + 3 characters.
template <typename Digits>
Significant rounded_digits(CharBuffer& buffer, const Digits& digits_of, std::size_t n, RoundingMode mode) {
  const bool half_up = mode == RoundingMode::HalfUp;
  mpfr_exp_t i = 0;
  digits_of(buffer.data(), i, half_up ? n + 1 : n, mode == RoundingMode::HalfEven ? MPFR_RNDN : MPFR_RNDZ);
  char* digits = buffer.data();
  std::string_view sign;
  if (*digits == '-') {
    sign = "-";
    ++digits;
  }
  if (half_up && digits[n] >= '5' && raise_digits(digits, n)) ++i;  // 99.9 becomes 100, one place higher
  return {sign, std::string_view(digits, n), static_cast<long>(i)};
}

// N digits of an exact value wider than machine words. Its float x at the working precision lies
// within 2^-bits·|x| of it, under one unit of x's (N + 8)th digit (N + 8 <= bits·log10 2 for every
// precision), so the value scaled to that digit lies within one unit either side of x's N + 8
// digits toward zero. The N digits follow from the 8 guard digits, unless a rounding boundary lies
// that close (guard digits 0 or all nines toward zero, 49999999 or 50000000 to nearest); then
// the value is divided out. `buffer` holds at least N + GUARD_DIGITS + 2 characters.
Significant wide_exact_digits(CharBuffer& buffer, std::string& scratch, const Number& value, mpfr_prec_t bits,
                              std::size_t n, RoundingMode mode) {
  Mpfr x(bits);
  const auto digits_of = [&x](char* out, mpfr_exp_t& exponent, std::size_t count, mpfr_rnd_t rnd) {
    detail::decimal_digits(out, exponent, count, x, rnd);
  };
  if (mpfr_set_q(x, value.rational(), MPFR_RNDN) == 0) return rounded_digits(buffer, digits_of, n, mode);
  mpfr_exp_t i = 0;
  digits_of(buffer.data(), i, n + GUARD_DIGITS, MPFR_RNDZ);
  char* digits = buffer.data();
  std::string_view sign;
  if (*digits == '-') {
    sign = "-";
    ++digits;
  }
  std::uint32_t guard = 0;
  for (std::size_t j = n; j < n + GUARD_DIGITS; ++j) guard = guard * 10 + static_cast<std::uint32_t>(digits[j] - '0');
  constexpr std::uint32_t full = 100000000, half = full / 2;
  const bool near_boundary =
      mode == RoundingMode::TowardZero ? guard == 0 || guard == full - 1 : guard == half - 1 || guard == half;
  if (!near_boundary) {
    if (mode != RoundingMode::TowardZero && guard > half && raise_digits(digits, n)) ++i;
    return {sign, std::string_view(digits, n), static_cast<long>(i)};
  }
  long exponent = static_cast<long>(i);
  detail::exact_significant_digits(scratch, exponent, n, value.rational(), mode);
  return {sign, scratch, exponent};
}

// The significant digits in the notation of the format.
void append_significant(std::string& out, const Significant& s, const DisplaySettings& settings) {
  const std::string_view sign = s.sign;
  const std::string_view d = s.digits;
  const long i = s.exponent;
  const long w = i - 1;
  switch (settings.output_format) {
    case OutputFormat::Automatic:
      if (i >= -3 && i <= static_cast<long>(d.size()))
        append_place_decimal_point(out, sign, d, i);
      else
        append_exponent_text(out, sign, d, w);
      return;
    case OutputFormat::Scientific:
      append_exponent_text(out, sign, d, w);
      trim_trailing_zeros(out, settings.trailing_zeros);
      return;
    case OutputFormat::Engineering:
    case OutputFormat::Si: {
      const long x3 = 3 * floor_div(w, 3);
      append_place_decimal_point(out, sign, d, w - x3 + 1);
      trim_trailing_zeros(out, settings.trailing_zeros);
      if (settings.output_format == OutputFormat::Si && x3 >= -24 && x3 <= 24) {
        out += SI_PREFIXES[static_cast<std::size_t>((x3 + 24) / 3)];
      } else {
        out += 'e';
        append_long(out, x3);
      }
      return;
    }
    case OutputFormat::Fixed:
    case OutputFormat::Fraction:
    case OutputFormat::MixedFraction:
    case OutputFormat::Percentage:
      if (i > MAX_POSITIONAL_DIGITS || i < -MAX_POSITIONAL_DIGITS)
        append_exponent_text(out, sign, d, w);
      else
        append_place_decimal_point(out, sign, d, i);
      return;
  }
}

}  // namespace

std::string format_number(const Number& value, const DisplaySettings& settings) {
  const OutputFormat format = settings.output_format;
  std::string text;
  if (value.is_exact() && (format == OutputFormat::Fraction || format == OutputFormat::MixedFraction)) {
    append_fraction(text, value.rational(), format == OutputFormat::MixedFraction);
    return grouped(std::move(text), settings);
  }
  if (value.is_approx() && !mpfr_number_p(value.flt())) {
    // Arithmetic does not refuse every overflow; such a value gets a plain marker, not digits.
    if (mpfr_nan_p(value.flt())) return "NaN";
    return mpfr_signbit(value.flt()) ? "-\u221e" : "\u221e";
  }

  // Every value is rounded once, from itself, to the digits shown; the working precision is the
  // least precision of the floats made on the way.
  const auto bits = static_cast<mpfr_prec_t>(working_precision_bits(settings.precision));
  const RoundingMode mode = settings.rounding_mode;
  const bool percent = format == OutputFormat::Percentage;
  // "percentage" writes the value times 100: two more places, or an exponent two higher.
  const unsigned shift = percent ? 2 : 0;
  bool written = false;
  if ((format == OutputFormat::Fixed || percent) && settings.decimal_places) {
    const unsigned places = *settings.decimal_places;
    if (value.is_exact()) {
      written = append_fixed_exact(text, value, bits, places, places + shift, mode);
    } else if (mpfr_zero_p(value.flt()) || mpfr_get_exp(value.flt()) <= MAX_POSITIONAL_EXPONENT) {
      append_fixed_float(text, value.flt(), bits, places, places + shift, mode);
      written = true;
    }
  }
  if (!written && value.is_zero()) {
    text += '0';
  } else if (!written) {
    const std::size_t n = settings.precision == 0 ? 10 : settings.precision;
    CharBuffer buffer(n + GUARD_DIGITS + 2);
    std::string scratch;
    Significant s;
    bool negative = false;
    std::uint64_t num = 0, den = 0;
    std::int64_t integer = 0;
    if (value.is_approx()) {
      const mpfr_srcptr x = value.flt();
      const auto digits_of = [x](char* out, mpfr_exp_t& exponent, std::size_t count, mpfr_rnd_t rnd) {
        detail::decimal_digits(out, exponent, count, x, rnd);
      };
      s = rounded_digits(buffer, digits_of, n, mode);
    } else if (value.integer_within(INT64_MAX, integer)) {
      const auto digits_of = [integer](char* out, mpfr_exp_t& exponent, std::size_t count, mpfr_rnd_t rnd) {
        detail::integer_decimal_digits(out, exponent, count, integer, rnd);
      };
      s = rounded_digits(buffer, digits_of, n, mode);
    } else if (value.word_parts(negative, num, den)) {
      s.exponent = detail::estimated_decimal_exponent(value.rational());
      detail::exact_significant_digits(scratch, s.exponent, n, value.rational(), mode);
      s.sign = negative ? "-" : "";
      s.digits = scratch;
    } else {
      s = wide_exact_digits(buffer, scratch, value, bits, n, mode);
    }
    s.exponent += shift;
    append_significant(text, s, settings);
  }
  trim_trailing_zeros(text, settings.trailing_zeros);
  text = grouped(std::move(text), settings);
  if (percent) text += '%';
  return text;
}

std::string place_decimal_point(std::string_view sign, std::string_view digits, long position) {
  std::string out;
  append_place_decimal_point(out, sign, digits, position);
  return out;
}

std::string exponent_text(std::string_view sign, std::string_view digits, long exponent) {
  std::string out;
  append_exponent_text(out, sign, digits, exponent);
  return out;
}

void trim_trailing_zeros(std::string& text, bool keep) {
  if (keep) return;
  std::size_t end = 0;  // the end of the mantissa: the first "e" or "E", or the end of the text
  while (end < text.size() && text[end] != 'e' && text[end] != 'E') ++end;
  const std::string_view mantissa(text.data(), end);
  if (mantissa.find('.') == npos) return;
  std::size_t cut = mantissa.find_last_not_of('0') + 1;  // the "." stops the search
  if (mantissa[cut - 1] == '.') --cut;
  text.erase(cut, end - cut);
}

std::string group_digits(std::string_view text, const DisplaySettings& settings) {
  std::string out;
  append_grouped(out, text, settings);
  return out;
}

namespace detail {

namespace {

// Limbs for the integers of the fast conversion: a significand of up to 2 limbs scaled by powers
// of ten and of two for binary exponents within ±FAST_EXPONENT_LIMIT (each under 40 limbs).
constexpr mp_size_t FAST_LIMBS = 64;
constexpr mpfr_exp_t FAST_EXPONENT_LIMIT = 1000;
constexpr std::size_t FAST_MAX_DIGITS = 19;

constexpr std::array<mp_limb_t, 20> POWERS_OF_TEN = [] {
  std::array<mp_limb_t, 20> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

struct Natural {
  mp_limb_t limbs[FAST_LIMBS];
  mp_size_t size;

  void normalise() {
    while (size > 0 && limbs[size - 1] == 0) --size;
  }
  void times_power_of_ten(long k) {
    for (; k > 0; k -= static_cast<long>(FAST_MAX_DIGITS)) {
      const auto step = static_cast<std::size_t>(std::min<long>(k, static_cast<long>(FAST_MAX_DIGITS)));
      const mp_limb_t carry = mpn_mul_1(limbs, limbs, size, POWERS_OF_TEN[step]);
      if (carry != 0) limbs[size++] = carry;
    }
  }
  void times_power_of_two(long k) {
    const auto whole = static_cast<mp_size_t>(k / 64);
    const auto bits = static_cast<unsigned>(k % 64);
    std::memmove(limbs + whole, limbs, static_cast<std::size_t>(size) * sizeof(mp_limb_t));
    std::fill(limbs, limbs + whole, mp_limb_t{0});
    size += whole;
    if (bits != 0) {
      const mp_limb_t carry = mpn_lshift(limbs + whole, limbs + whole, size - whole, bits);
      if (carry != 0) limbs[size++] = carry;
    }
  }
};

// The digits of a finite, non-zero binary float given as its significand (xn limbs, the top bit
// of the last set, as MPFR keeps it) and exponent e2 (the value is 0.significand·2^e2). With M the
// significand as an integer and E = e2 - 64·xn, they are the integer part Q of |x|·10^(count - i)
// for the decimal exponent i, with the remainder deciding the rounding.
bool binary_decimal_digits(char* out, mpfr_exp_t& exponent, std::size_t count, const mp_limb_t* significand,
                           mp_size_t xn, mpfr_exp_t e2, bool negative, bool nearest) {
  if (xn > 2 || count == 0 || count > FAST_MAX_DIGITS || e2 < -FAST_EXPONENT_LIMIT || e2 > FAST_EXPONENT_LIMIT)
    return false;
  const long binary_exponent = static_cast<long>(e2) - 64 * static_cast<long>(xn);
  // 10^(i-1) <= |x| < 10^i. The estimate floor((e2 - 1)·log10 2) + 1, with log10 2 taken as
  // 78913/2^18, is off by at most one, and the loop below corrects it. (In integers: the command
  // line then needs no libm.)
  long i = ((static_cast<long>(e2) - 1) * 78913 >> 18) + 1;
  for (;;) {
    const long shift = static_cast<long>(count) - i;
    Natural a, c;
    std::copy(significand, significand + xn, a.limbs);
    a.size = xn;
    a.normalise();
    c.limbs[0] = 1;
    c.size = 1;
    if (shift > 0) a.times_power_of_ten(shift);
    if (shift < 0) c.times_power_of_ten(-shift);
    if (binary_exponent > 0) a.times_power_of_two(binary_exponent);
    if (binary_exponent < 0) c.times_power_of_two(-binary_exponent);
    if (a.size < c.size) {  // |x|·10^shift < 1: far too few digits
      --i;
      continue;
    }
    mp_limb_t q[FAST_LIMBS + 1];
    Natural r;
    r.size = c.size;
    mpn_tdiv_qr(q, r.limbs, 0, a.limbs, a.size, c.limbs, c.size);
    mp_size_t qn = a.size - c.size + 1;
    while (qn > 0 && q[qn - 1] == 0) --qn;
    const mp_limb_t top = POWERS_OF_TEN[count];
    if (qn > 1 || (qn == 1 && q[0] >= top)) {
      ++i;
      continue;
    }
    mp_limb_t digits = qn == 0 ? 0 : q[0];
    if (digits < POWERS_OF_TEN[count - 1]) {
      --i;
      continue;
    }
    if (nearest) {
      // Compare the remainder with half the divisor: r against c - r.
      Natural rest;
      mpn_sub_n(rest.limbs, c.limbs, r.limbs, c.size);
      const int side = mpn_cmp(r.limbs, rest.limbs, c.size);
      if (side > 0 || (side == 0 && (digits & 1) != 0)) ++digits;
      if (digits == top) {
        digits = POWERS_OF_TEN[count - 1];
        ++i;
      }
    }
    char* p = out;
    if (negative) *p++ = '-';
    for (std::size_t k = count; k-- > 0;) {
      p[k] = static_cast<char>('0' + digits % 10);
      digits /= 10;
    }
    p[count] = '\0';
    exponent = i;
    return true;
  }
}

}  // namespace

void integer_decimal_digits(char* out, mpfr_exp_t& exponent, std::size_t count, std::int64_t value, mpfr_rnd_t rnd) {
  const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::size_t length = 1;
  while (length < POWERS_OF_TEN.size() && magnitude >= POWERS_OF_TEN[length]) ++length;
  std::uint64_t digits = magnitude;
  std::size_t shown = length;
  exponent = static_cast<mpfr_exp_t>(length);
  if (length > count) {
    // Drop the last length - count digits, rounding as MPFR rounds the exact value.
    const std::uint64_t unit = POWERS_OF_TEN[length - count];
    const std::uint64_t rest = digits % unit;
    digits /= unit;
    shown = count;
    if (rnd == MPFR_RNDN && (rest > unit / 2 || (rest == unit / 2 && (digits & 1) != 0))) {
      ++digits;
      if (digits == POWERS_OF_TEN[count]) {
        digits = POWERS_OF_TEN[count - 1];
        ++exponent;
      }
    }
  }
  char* p = out;
  if (value < 0) *p++ = '-';
  for (std::size_t k = shown; k-- > 0;) {
    p[k] = static_cast<char>('0' + digits % 10);
    digits /= 10;
  }
  std::fill(p + shown, p + count, '0');
  p[count] = '\0';
}

void decimal_digits(char* out, mpfr_exp_t& exponent, std::size_t count, mpfr_srcptr x, mpfr_rnd_t rnd) {
  const mpfr_prec_t precision = mpfr_get_prec(x);
  if (precision > 128 ||
      !binary_decimal_digits(out, exponent, count, static_cast<const mp_limb_t*>(mpfr_custom_get_significand(x)),
                             (precision + 63) / 64, mpfr_get_exp(x), mpfr_signbit(x) != 0, rnd == MPFR_RNDN))
    mpfr_get_str(out, &exponent, 10, count, x, rnd);
}

void append_decimal(std::string& out, mpz_srcptr z) {
  if (mpz_fits_slong_p(z)) {
    append_long(out, mpz_get_si(z));
    return;
  }
  const std::size_t start = out.size();
  out.resize(start + mpz_sizeinbase(z, 10) + 2);
  mpz_get_str(out.data() + start, 10, z);
  out.resize(start + std::strlen(out.data() + start));
}

}  // namespace detail

}  // namespace tallora
