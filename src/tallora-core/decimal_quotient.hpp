// Decimal digits of exact rationals, rounded exactly: a scaled quotient and where its rest lies.
#pragma once

#include <cstdint>
#include <string>

#include <gmp.h>

#include "tallora-core/settings.hpp"

namespace tallora::detail {

/// Where the part that a truncating division drops lies, in units of the last digit kept.
enum class Rest : std::uint8_t { Zero, BelowHalf, Half, AboveHalf };

/// Largest |scale| that append_scaled_quotient works in limbs on the stack.
inline constexpr long MAX_WORD_SCALE = 1100;

/// Appends the decimal digits of floor(|q|·10^scale) ("0" when that is zero) and says where the
/// dropped part lies. A numerator and denominator of one machine word each, with |scale| at most
/// MAX_WORD_SCALE, are worked in limbs on the stack; anything else with GMP integers, whose cost
/// grows with the sizes of q and of the scale.
Rest append_scaled_quotient(std::string& out, mpq_srcptr q, long scale);

/// Whether a magnitude truncated with this rest goes up to the next integer under `mode`; `odd`
/// is the parity of the truncated magnitude.
bool rounds_up(Rest rest, bool odd, RoundingMode mode) noexcept;

/// Adds one to the decimal digits of `digits` from `start` on; true when that carried into a new
/// leading digit ("99" becomes "100").
bool increment_decimal(std::string& digits, std::size_t start);

/// The `count` (>= 1) significant digits of a non-zero |q| rounded by `mode` into `digits`
/// (replacing them), and in `exponent` the decimal exponent of the rounded value, which is
/// 0.digits × 10^exponent. `exponent` comes in as an estimate: off by one costs nothing, further
/// off another division.
void exact_significant_digits(std::string& digits, long& exponent, std::size_t count, mpq_srcptr q, RoundingMode mode);

/// An estimate of the decimal exponent of a non-zero |q| for exact_significant_digits, from the
/// bit lengths of its numerator and denominator: the true exponent or one less, seldom further off.
long estimated_decimal_exponent(mpq_srcptr q) noexcept;

}  // namespace tallora::detail
