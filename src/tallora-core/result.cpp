#include "tallora-core/result.hpp"

#include <cstdlib>
#include <optional>

#include "tallora-core/big.hpp"
#include "tallora-core/format.hpp"
#include "tallora-core/units.hpp"

namespace tallora {

namespace {

// Every digit that the float's precision carries, rounded to nearest.
void append_float_text(std::string& out, mpfr_srcptr f) {
  if (mpfr_zero_p(f)) {
    out += mpfr_signbit(f) ? "-0" : "0";
    return;
  }
  if (!mpfr_number_p(f)) {
    out += mpfr_nan_p(f) ? "NaN" : (mpfr_signbit(f) ? "-\u221e" : "\u221e");
    return;
  }
  const std::size_t n = mpfr_get_str_ndigits(10, mpfr_get_prec(f));
  const std::size_t start = out.size();
  out.resize(start + n + 2);  // sign, digits, terminator
  mpfr_exp_t e = 0;
  mpfr_get_str(out.data() + start, &e, 10, n, f, MPFR_RNDN);
  const bool negative = out[start] == '-';
  const std::size_t first = start + (negative ? 1 : 0);
  out.resize(first + n);
  if (e >= 1 && static_cast<std::size_t>(e) <= n) {
    if (static_cast<std::size_t>(e) < n) out.insert(first + static_cast<std::size_t>(e), 1, '.');
  } else {
    if (n > 1) out.insert(first + 1, 1, '.');
    out += 'e';
    out += std::to_string(e - 1);
  }
}

void append_canonical(std::string& out, const Number& n) {
  if (n.is_exact()) {
    detail::append_decimal(out, mpq_numref(n.rational()));
    if (!n.is_integer()) {
      out += '/';
      detail::append_decimal(out, mpq_denref(n.rational()));
    }
    return;
  }
  out += "approx(";
  append_float_text(out, n.flt());
  out += ')';
}

std::string canonical_text(const Value& v) {
  std::string out;
  const bool has_unit_part = !v.dimension.is_dimensionless();
  if (!v.im) {
    append_canonical(out, v.re);
  } else if (v.re.is_zero()) {
    if (v.im->sign_bit()) {
      out += "-(";
      append_canonical(out, v.im->abs());
      out += " * i)";
    } else {
      append_canonical(out, *v.im);
      out += " * i";
    }
  } else {
    // A unit part multiplies the whole sum, which therefore needs its own parentheses.
    if (has_unit_part) out += '(';
    out += '(';
    append_canonical(out, v.re);
    out += v.im->sign_bit() ? ") - (" : ") + (";
    append_canonical(out, v.im->abs());
    out += " * i)";
    if (has_unit_part) out += ')';
  }
  for (std::size_t k = 0; k < Dimension::count; ++k) {
    const int e = v.dimension[k];
    if (e == 0) continue;
    out += e > 0 ? " * " : " / ";
    if (e == 1 || e == -1) {
      out += Dimension::symbols[k];
    } else {
      out += '(';
      out += Dimension::symbols[k];
      out += " ^ ";
      out += std::to_string(std::abs(e));
      out += ')';
    }
  }
  return out;
}

const UnitDefinition* display_unit(const Value& v) { return v.unit ? unit_by_name(*v.unit) : nullptr; }

// The number text of a value: the real part (already in the display unit) and the imaginary part.
std::string number_text(const Value& v, const Number& shown, const Number* im_abs, const DisplaySettings& s) {
  if (!v.im) return format_number(shown, s);
  const std::string imag = format_number(*im_abs, s);
  std::string out;
  if (v.re.is_zero()) {
    out.reserve(imag.size() + 2);
    if (v.im->sign_bit()) out += '-';
  } else {
    out = format_number(shown, s);
    out += v.im->sign_bit() ? " - " : " + ";
  }
  out += imag;
  out += 'i';
  return out;
}

std::string with_unit(std::string number, const Value& v) {
  if (v.unit) {
    number += ' ';
    number += *v.unit;
  } else if (!v.dimension.is_dimensionless()) {
    number += ' ';
    number += v.dimension.text();
  }
  return number;
}

DisplaySettings copy_settings(const DisplaySettings& s) {
  DisplaySettings c;
  c.locale = LocaleSettings{"en-US", U'.', U','};
  c.precision = s.precision == 0 ? 50 : s.precision;
  c.rounding_mode = s.rounding_mode;
  c.output_format = OutputFormat::Fixed;
  c.decimal_places = s.copy_decimal_places;
  c.copy_decimal_places = std::nullopt;
  c.grouping = false;
  c.grouping_style = GroupingStyle::Standard;
  c.grouping_min_digits = 4;
  c.trailing_zeros = false;
  return c;
}

// A denominator of at most 128 bits of the form 2^a · 5^b with a + b <= max_factors.
bool terminating(const Number& n, std::size_t max_factors) {
  const mpz_srcptr den = mpq_denref(n.rational());
  if (mpz_sizeinbase(den, 2) > 128) return false;
  const mp_bitcnt_t twos = mpz_scan1(den, 0);
  Mpz rest, five(5);
  mpz_tdiv_q_2exp(rest, den, twos);
  const mp_bitcnt_t fives = mpz_remove(rest, rest, five);
  return mpz_cmp_ui(rest.get(), 1) == 0 && twos + fives <= max_factors;
}

}  // namespace

std::string Number::canonical_text() const {
  std::string out;
  append_canonical(out, *this);
  return out;
}

Number Value::display_number() const {
  const UnitDefinition* u = display_unit(*this);
  if (!u) return re;
  return Number::div(Number::sub(re, Number::ratio(u->offset_num, u->offset_den)),
                     Number::ratio(static_cast<std::int64_t>(u->factor_num), u->factor_den));
}

std::string Value::displayed_text(const DisplaySettings& settings) const {
  std::optional<Number> im_abs;
  if (im) im_abs.emplace(im->abs());
  const Number* im_abs_ptr = im_abs ? &*im_abs : nullptr;
  if (display_unit(*this)) return with_unit(number_text(*this, display_number(), im_abs_ptr, settings), *this);
  return with_unit(number_text(*this, re, im_abs_ptr, settings), *this);
}

CalculationResponse Value::result(const DisplaySettings& settings) const {
  CalculationResponse r;
  r.canonical_text = canonical_text(*this);

  std::optional<Number> converted;
  if (display_unit(*this)) converted.emplace(display_number());
  const Number& shown = converted ? *converted : re;
  std::optional<Number> im_abs;
  if (im) im_abs.emplace(im->abs());
  const Number* im_abs_ptr = im_abs ? &*im_abs : nullptr;

  r.displayed_text = with_unit(number_text(*this, shown, im_abs_ptr, settings), *this);

  r.exact = re.is_exact() && (!im || im->is_exact());
  if (!r.exact) {
    r.rounded = true;
  } else if (settings.output_format == OutputFormat::Fraction ||
             settings.output_format == OutputFormat::MixedFraction) {
    r.rounded = false;
  } else {
    // The real part is judged as it is shown, in the display unit.
    const std::size_t n = settings.precision == 0 ? 10 : settings.precision;
    r.rounded = !(terminating(shown, n) && (!im || terminating(*im, n)));
  }

  r.copy_text = number_text(*this, shown, im_abs_ptr, copy_settings(settings));
  return r;
}

}  // namespace tallora
