#include "tallora-core/format.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <charconv>
#include <cstring>
#include <memory>
#include <optional>

#include "tallora-core/big.hpp"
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

// "fixed" with W decimal places: the value scaled by 10^W, rounded to an integer, point put back.
void append_fixed_places(std::string& out, mpfr_srcptr x, unsigned places, RoundingMode mode) {
  Mpfr y(mpfr_get_prec(x) + 4 * static_cast<mpfr_prec_t>(places) + 32);
  mpfr_set(y, x, MPFR_RNDN);
  // The 4·W + 32 extra bits hold the factor 5^W, so every product below is exact and
  // multiplying by 10 W times equals multiplying by 10^W in a few steps.
  constexpr unsigned max_step = sizeof(unsigned long) >= 8 ? 19 : 9;
  for (unsigned left = places; left > 0;) {
    const unsigned step = std::min(left, max_step);
    unsigned long factor = 1;
    for (unsigned j = 0; j < step; ++j) factor *= 10;
    mpfr_mul_ui(y, y, factor, MPFR_RNDN);
    left -= step;
  }
  switch (mode) {
    case RoundingMode::HalfEven: mpfr_rint_roundeven(y, y, MPFR_RNDN); break;
    case RoundingMode::HalfUp: mpfr_rint_round(y, y, MPFR_RNDN); break;
    case RoundingMode::TowardZero: mpfr_rint_trunc(y, y, MPFR_RNDN); break;
  }
  Mpz k;
  mpfr_get_z(k, y, MPFR_RNDN);
  if (mpz_sgn(k.get()) < 0) {
    out += '-';
    mpz_neg(k, k);
  }
  const std::size_t start = out.size();
  detail::append_decimal(out, k);
  if (places == 0) return;
  const std::size_t len = out.size() - start;
  if (len <= places) out.insert(start, places - len + 1, '0');
  out.insert(out.size() - places, 1, '.');
}

// N significant digits from MPFR's decimal conversion, in the notation of the format.
// `digits_of(out, exponent, count, rnd)` writes the digits of the non-zero value as decimal_digits does.
template <typename Digits>
void append_significant(std::string& out, bool zero, const Digits& digits_of, const DisplaySettings& settings) {
  if (zero) {
    out += '0';
    return;
  }
  const std::size_t n = settings.precision == 0 ? 10 : settings.precision;
  const bool half_up = settings.rounding_mode == RoundingMode::HalfUp;
  const std::size_t count = half_up ? n + 1 : n;
  CharBuffer buffer(std::max<std::size_t>(count + 2, 7));
  mpfr_exp_t i = 0;
  digits_of(buffer.data(), i, count, settings.rounding_mode == RoundingMode::HalfEven ? MPFR_RNDN : MPFR_RNDZ);
  char* digits = buffer.data();
  std::string_view sign;
  if (*digits == '-') {
    sign = "-";
    ++digits;
  }
  if (half_up && digits[n] >= '5') {
    std::size_t j = n;
    while (j > 0 && digits[j - 1] == '9') digits[--j] = '0';
    if (j > 0) {
      ++digits[j - 1];
    } else {
      digits[0] = '1';  // all nines: 99.9 becomes 100, one place higher
      ++i;
    }
  }
  const std::string_view d(digits, n);
  const long w = i - 1;
  switch (settings.output_format) {
    case OutputFormat::Automatic:
      if (i >= -3 && i <= static_cast<long>(n))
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

  const auto bits = static_cast<mpfr_prec_t>(working_precision_bits(settings.precision));
  const bool percent = format == OutputFormat::Percentage;
  const bool fixed_places = (format == OutputFormat::Fixed || percent) && settings.decimal_places;
  // An integer of at most `bits` bits is its own float at the conversion precision: its digits
  // come from the integer, and MPFR is not needed at all.
  std::int64_t integer = 0;
  if (!percent && !fixed_places && value.integer_within(INT64_MAX, integer) &&
      static_cast<mpfr_prec_t>(value.numerator_bits()) <= bits) {
    const auto digits_of = [integer](char* out, mpfr_exp_t& exponent, std::size_t count, mpfr_rnd_t rnd) {
      detail::integer_decimal_digits(out, exponent, count, integer, rnd);
    };
    append_significant(text, integer == 0, digits_of, settings);
    trim_trailing_zeros(text, settings.trailing_zeros);
    return grouped(std::move(text), settings);
  }
  std::optional<Mpfr> converted;
  mpfr_srcptr x = nullptr;
  // A fraction of machine words is rounded to the conversion precision in integers, into a float
  // that only views the result.
  mp_limb_t ratio_limbs[2];
  mpfr_t ratio_float;
  bool negative = false;
  std::uint64_t num = 0, den = 0;
  mpfr_exp_t ratio_exponent = 0;
  if (value.is_approx() && value.precision() == bits && !percent) {
    x = value.flt();  // already at the conversion precision
  } else if (!percent && value.word_parts(negative, num, den) &&
             detail::round_ratio(num, den, bits, ratio_limbs, ratio_exponent)) {
    mpfr_custom_init_set(ratio_float, negative ? -MPFR_REGULAR_KIND : MPFR_REGULAR_KIND, ratio_exponent, bits,
                         ratio_limbs);
    x = ratio_float;
  } else {
    converted.emplace(bits);
    value.set_float(converted->get());
    if (percent) mpfr_mul_si(converted->get(), converted->get(), 100, MPFR_RNDN);
    x = converted->get();
  }

  if (!mpfr_number_p(x)) {
    // Arithmetic does not refuse every overflow; such a value gets a plain marker, not digits.
    if (mpfr_nan_p(x)) return "NaN";
    return mpfr_signbit(x) ? "-\u221e" : "\u221e";
  }

  // 3.33 bits per decimal digit: beyond this binary exponent the integer part alone is too long.
  constexpr mpfr_exp_t max_positional_exponent = MAX_POSITIONAL_DIGITS * 10 / 3;
  if (fixed_places && (mpfr_zero_p(x) || mpfr_get_exp(x) <= max_positional_exponent)) {
    append_fixed_places(text, x, *settings.decimal_places, settings.rounding_mode);
  } else {
    const auto digits_of = [x](char* out, mpfr_exp_t& exponent, std::size_t count, mpfr_rnd_t rnd) {
      detail::decimal_digits(out, exponent, count, x, rnd);
    };
    append_significant(text, mpfr_zero_p(x) != 0, digits_of, settings);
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

__extension__ typedef unsigned __int128 Wide;

}  // namespace

bool round_ratio(std::uint64_t num, std::uint64_t den, mpfr_prec_t bits, mp_limb_t* significand, mpfr_exp_t& e2) {
  if (num == 0 || den == 0 || bits < 2 || bits > MAX_RATIO_BITS) return false;
  const auto num_bits = static_cast<long>(std::bit_width(num));
  const auto den_bits = static_cast<long>(std::bit_width(den));
  // Q = floor(num·2^s / den) has bits + 2 or bits + 3 bits: the significand, a rounding bit and
  // one or two more, with the remainder as the sticky part.
  const long s = static_cast<long>(bits) + 2 - num_bits + den_bits;
  Wide q = 0;
  bool inexact = false;
  if (s >= 0) {
    mp_limb_t n[4] = {0, 0, 0, 0};
    const auto whole = static_cast<std::size_t>(s / 64);
    const auto part = static_cast<unsigned>(s % 64);
    n[whole] = num << part;
    if (part != 0) n[whole + 1] = num >> (64 - part);
    mp_limb_t quotient[4];
    inexact = mpn_divrem_1(quotient, 0, n, static_cast<mp_size_t>(whole) + 2, den) != 0;
    q = (Wide{quotient[1]} << 64) | quotient[0];
  } else {
    const Wide divisor = Wide{den} << -s;
    q = num / divisor;
    inexact = num % divisor != 0;
  }
  const auto high = static_cast<std::uint64_t>(q >> 64);
  const auto low = static_cast<std::uint64_t>(q);
  const auto q_bits = static_cast<long>(high != 0 ? 64 + std::bit_width(high) : std::bit_width(low));
  const long dropped = q_bits - static_cast<long>(bits);  // 2 or 3
  Wide m = q >> dropped;
  const bool round_bit = ((q >> (dropped - 1)) & 1) != 0;
  const bool sticky = inexact || (q & ((Wide{1} << (dropped - 1)) - 1)) != 0;
  long scale = dropped - s;  // the value is m·2^scale
  if (round_bit && (sticky || (m & 1) != 0)) {
    ++m;
    if (m >> bits != 0) {  // carried into a new leading bit
      m >>= 1;
      ++scale;
    }
  }
  // Left-align m in its limbs, as MPFR keeps a significand.
  const auto xn = static_cast<long>((bits + 63) / 64);
  m <<= 64 * xn - static_cast<long>(bits);
  significand[0] = static_cast<mp_limb_t>(m);
  if (xn == 2) significand[1] = static_cast<mp_limb_t>(m >> 64);
  e2 = static_cast<mpfr_exp_t>(scale + bits);
  return true;
}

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
