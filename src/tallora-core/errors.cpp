#include "tallora-core/errors.hpp"

#include <array>

namespace tallora {

namespace {

constexpr std::array<std::string_view, CalcError::kind_count> kind_codes = {
    "parse",
    "unknown-symbol",
    "unknown-function",
    "reserved-symbol",
    "arity",
    "division-by-zero",
    "incompatible-dimensions",
    "dimensional-function",
    "complex-disabled",
    "complex-function",
    "invalid-exponent",
    "domain",
    "non-finite-result",
    "exact-too-large",
    "dimension-overflow",
    "affine-unit-arithmetic",
    "unknown-unit",
    "incompatible-conversion",
};

std::string cat(std::initializer_list<std::string_view> pieces) {
  std::string out;
  std::size_t size = 0;
  for (auto p : pieces) size += p.size();
  out.reserve(size);
  for (auto p : pieces) out += p;
  return out;
}

}  // namespace

std::string_view CalcError::code(Kind kind) noexcept { return kind_codes[static_cast<std::size_t>(kind)]; }
std::string_view CalcError::code() const noexcept { return code(kind_); }

CalcError CalcError::parse(std::string message, std::size_t position) {
  CalcError e(Kind::Parse, cat({message, " at character ", std::to_string(position)}));
  e.detail_ = std::move(message);
  e.position_ = position;
  return e;
}

CalcError CalcError::unknown_symbol(std::string name) {
  return {Kind::UnknownSymbol,
          cat({"`", name, "` isn't defined yet. Write `", name, " = ` a value to define it, or check the spelling."})};
}

CalcError CalcError::unknown_function(std::string name) {
  return {Kind::UnknownFunction, cat({"Unknown function `", name, "`. Try sin, cos, tan, sqrt, ln, log, or abs."})};
}

CalcError CalcError::reserved_symbol(std::string name) {
  return {Kind::ReservedSymbol, cat({"`", name, "` is a built-in name. Choose a different variable name."})};
}

CalcError CalcError::arity(std::string function, unsigned expected, unsigned received) {
  return {Kind::Arity, cat({"`", function, "` expects ", std::to_string(expected), " argument(s), but received ",
                            std::to_string(received), "."})};
}

CalcError CalcError::division_by_zero() {
  return {Kind::DivisionByZero, "Cannot divide by zero. Change the denominator and try again."};
}

CalcError CalcError::incompatible_dimensions(std::string lhs, std::string rhs, std::string_view operation) {
  return {Kind::IncompatibleDimensions,
          cat({"Cannot ", operation, " ", lhs, " and ", rhs,
               ". Only × and ÷ combine different units; + and − need both sides in the same one."})};
}

CalcError CalcError::dimensional_function(std::string function) {
  return {Kind::DimensionalFunction,
          cat({"`", function, "` needs a dimensionless value. Convert or normalize the unit first."})};
}

CalcError CalcError::complex_disabled() {
  return {Kind::ComplexDisabled, "Complex mode is unavailable. Enable it to use `i` or complex arithmetic."};
}

CalcError CalcError::complex_function(std::string function) {
  return {Kind::ComplexFunction, cat({"`", function,
                                      "` does not yet accept a complex value. Use basic complex arithmetic or "
                                      "convert to a real value."})};
}

CalcError CalcError::invalid_exponent() {
  return {Kind::InvalidExponent,
          "Exponentiation requires a dimensionless integer exponent in the range -1024 to 1024."};
}

CalcError CalcError::domain(std::string function, std::string requirement) {
  return {Kind::Domain, cat({"`", function, "` is undefined for ", requirement, "."})};
}

CalcError CalcError::non_finite_result() {
  return {Kind::NonFiniteResult,
          "This calculation is outside the supported numeric range. Reduce the magnitude or use an exact "
          "expression."};
}

CalcError CalcError::exact_too_large() {
  return {Kind::ExactTooLarge,
          "This exact result would have more than about 78,000 digits. Use a smaller exponent or smaller numbers."};
}

CalcError CalcError::dimension_overflow() {
  return {Kind::DimensionOverflow, "This unit expression is too deeply nested. Simplify the expression and try again."};
}

CalcError CalcError::affine_unit_arithmetic(std::string unit) {
  return {Kind::AffineUnitArithmetic,
          cat({"`", unit,
               "` measures from its own zero point, so it cannot be multiplied or divided. Write a "
               "temperature such as `100 ",
               unit, "`, and convert it with `to`."})};
}

CalcError CalcError::unknown_unit(std::string unit) {
  return {Kind::UnknownUnit,
          cat({"`", unit, "` is not a unit Tallora knows. Try one of m, kg, s, K, or B and their relatives."})};
}

CalcError CalcError::incompatible_conversion(std::string from, std::string to) {
  return {Kind::IncompatibleConversion, cat({"Cannot convert ", from, " to ", to, ": they measure different things."})};
}

}  // namespace tallora
