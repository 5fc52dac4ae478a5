// A calculator value (real part, optional imaginary part, dimension, display unit) and the variable environment.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "tallora-core/dimension.hpp"
#include "tallora-core/number.hpp"

namespace tallora {

struct CalculationResponse;
struct DisplaySettings;

struct Value {
  Number re;
  std::optional<Number> im;
  Dimension dimension;
  /// Display unit: the name of a row of the unit table (static text), set by `to` and temperatures.
  /// The numbers are always held in SI base units.
  std::optional<std::string_view> unit;

  static Value real(Number re, Dimension dimension = {}) { return Value{std::move(re), std::nullopt, dimension, {}}; }

  std::uint64_t magnitude_bits() const noexcept { return re.magnitude_bits() + (im ? im->magnitude_bits() : 0); }
  /// Removes an imaginary part that is an exact or approximate zero.
  Value drop_zero_imaginary() && {
    if (im && im->is_zero()) im.reset();
    return std::move(*this);
  }
  /// A deep copy (both parts, dimension, display unit).
  Value clone() const { return *this; }
  bool is_real() const noexcept { return !im.has_value(); }

  // Texts of the value (result.hpp, which also defines CalculationResponse).
  /// The real part expressed in the display unit; `re` itself without one.
  Number display_number() const;
  /// The value as the display settings ask, followed by its unit text.
  std::string displayed_text(const DisplaySettings& settings) const;
  /// The canonical, displayed and copy texts and the exact and rounded flags.
  CalculationResponse result(const DisplaySettings& settings) const;

  // The products and quotients of whole values live with the rest of the arithmetic (arithmetic.cpp).

  /// (a + bi)(c + di) with the dimensions combined; a zero imaginary part of the result is dropped.
  /// Throws CalcError: ExactTooLarge (checked before computing), NonFiniteResult, DimensionOverflow.
  static Value checked_mul(Value lhs, Value rhs);
  /// (a + bi)/(c + di), computed as ((ac + bd) + (bc - ad)i) / (cc + dd), one rounding per step;
  /// when a product of non-zero parts leaves MPFR's exponent range, the quotient is taken by
  /// dividing directly (a real divisor) or after scaling the divisor (a complex one).
  /// A zero imaginary part of the result is dropped.
  /// Throws CalcError: ExactTooLarge, DivisionByZero, NonFiniteResult, DimensionOverflow.
  static Value checked_div(Value lhs, Value rhs);
};

/// Variables of one evaluation, ordered by the byte order of their names.
using Context = std::map<std::string, Value, std::less<>>;

}  // namespace tallora
