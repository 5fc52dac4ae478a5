// Real numbers as user-facing text: notation, rounding, digit grouping and the locale's separators.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <gmp.h>
#include <mpfr.h>

#include "tallora-core/number.hpp"
#include "tallora-core/settings.hpp"

namespace tallora {

/// SI prefix letters for the engineering exponents -24, -21, ..., 24 (index (X + 24) / 3).
/// Most digits a positional text (fixed, percentage, fractions of approximate values, the copy)
/// writes before or after the point; a value beyond it is written with an exponent instead, so an
/// approximate result far outside the exact range cannot turn into a text of hundreds of megabytes.
inline constexpr long MAX_POSITIONAL_DIGITS = 100000;

inline constexpr std::array<std::string_view, 17> SI_PREFIXES = {
    "y", "z", "a", "f", "p", "n", "\u00b5", "m", "", "k", "M", "G", "T", "P", "E", "Z", "Y",
};

/// Writes one real number as the display settings ask. Exact values in the two fraction
/// formats are written exactly; every other value is rounded once, from the value itself (an
/// exact one exactly, an approximate one at its own precision), to the digits shown.
std::string format_number(const Number& value, const DisplaySettings& settings);

/// Digits with a decimal point after `position` digits: "0.00ddd" for position < 1,
/// "dd.ddd" inside the digits, "ddd000" (padded) at or past their end.
std::string place_decimal_point(std::string_view sign, std::string_view digits, long position);

/// "d.ddde<exponent>", or "de<exponent>" for a single digit; the exponent is a plain signed decimal.
std::string exponent_text(std::string_view sign, std::string_view digits, long exponent);

/// Unless `keep`, removes trailing zeros (and then a bare ".") from the part before any "e"/"E";
/// a text without "." is left alone.
void trim_trailing_zeros(std::string& text, bool keep);

/// Groups the integer part(s) of a positional text and writes the locale's decimal separator.
/// Fractions ("a/b") and mixed fractions ("w n/d") have each of their parts grouped.
std::string group_digits(std::string_view text, const DisplaySettings& settings);

namespace detail {

/// Appends the decimal text of a GMP integer, with "-" when negative.
void append_decimal(std::string& out, mpz_srcptr z);

/// The first `count` significant decimal digits of a finite, non-zero x, exactly as
/// mpfr_get_str(out, &exponent, 10, count, x, rnd) writes them ("-" first for a negative x, then
/// the digits and a NUL; x = 0.ddd… × 10^exponent), for rnd MPFR_RNDN or MPFR_RNDZ. `out` holds
/// count + 2 characters.
void decimal_digits(char* out, mpfr_exp_t& exponent, std::size_t count, mpfr_srcptr x, mpfr_rnd_t rnd);

/// As decimal_digits for a non-zero integer, exactly as for the float that holds it.
void integer_decimal_digits(char* out, mpfr_exp_t& exponent, std::size_t count, std::int64_t value, mpfr_rnd_t rnd);

}  // namespace detail

}  // namespace tallora
