#include "tallora-core/errors.hpp"

#include <gtest/gtest.h>

namespace tallora {
namespace {

struct ErrorCase {
  CalcError error;
  std::string_view text;
  std::string_view code;
};

TEST(CalcError, DisplayTextsAndCodes) {
  const ErrorCase cases[] = {
      {CalcError::parse("Expected a number, name, or `(`", 0), "Expected a number, name, or `(` at character 0",
       "parse"},
      {CalcError::unknown_symbol("x"),
       "`x` isn't defined yet. Write `x = ` a value to define it, or check the spelling.", "unknown-symbol"},
      {CalcError::unknown_function("foo"), "Unknown function `foo`. Try sin, cos, tan, sqrt, ln, log, or abs.",
       "unknown-function"},
      {CalcError::reserved_symbol("pi"), "`pi` is a built-in name. Choose a different variable name.",
       "reserved-symbol"},
      {CalcError::arity("sin", 1, 2), "`sin` expects 1 argument(s), but received 2.", "arity"},
      {CalcError::division_by_zero(), "Cannot divide by zero. Change the denominator and try again.",
       "division-by-zero"},
      {CalcError::incompatible_dimensions("a value in m", "a plain number", "add"),
       "Cannot add a value in m and a plain number. Only × and ÷ combine different units; + and − need both sides in "
       "the same one.",
       "incompatible-dimensions"},
      {CalcError::dimensional_function("sin"),
       "`sin` needs a dimensionless value. Convert or normalize the unit first.", "dimensional-function"},
      {CalcError::complex_disabled(), "Complex mode is unavailable. Enable it to use `i` or complex arithmetic.",
       "complex-disabled"},
      {CalcError::complex_function("ln"),
       "`ln` does not yet accept a complex value. Use basic complex arithmetic or convert to a real value.",
       "complex-function"},
      {CalcError::invalid_exponent(),
       "Exponentiation requires a dimensionless integer exponent in the range -1024 to 1024.", "invalid-exponent"},
      {CalcError::domain("sqrt", "negative values"), "`sqrt` is undefined for negative values.", "domain"},
      {CalcError::non_finite_result(),
       "This calculation is outside the supported numeric range. Reduce the magnitude or use an exact expression.",
       "non-finite-result"},
      {CalcError::exact_too_large(),
       "This exact result would have more than about 78,000 digits. Use a smaller exponent or smaller numbers.",
       "exact-too-large"},
      {CalcError::dimension_overflow(),
       "This unit expression is too deeply nested. Simplify the expression and try again.", "dimension-overflow"},
      {CalcError::affine_unit_arithmetic("F"),
       "`F` measures from its own zero point, so it cannot be multiplied or divided. Write a temperature such as `100 "
       "F`, and convert it with `to`.",
       "affine-unit-arithmetic"},
      {CalcError::unknown_unit("parsec"),
       "`parsec` is not a unit Tallora knows. Try one of m, kg, s, K, or B and their relatives.", "unknown-unit"},
      {CalcError::incompatible_conversion("a plain number", "m"),
       "Cannot convert a plain number to m: they measure different things.", "incompatible-conversion"},
  };
  static_assert(std::size(cases) == CalcError::kind_count);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(static_cast<std::size_t>(cases[i].error.kind()), i);
    EXPECT_EQ(cases[i].error.message(), cases[i].text);
    EXPECT_EQ(cases[i].error.code(), cases[i].code);
    EXPECT_EQ(cases[i].error.has_position(), i == 0);
  }
}

TEST(CalcError, ParseKeepsMessageAndPosition) {
  const auto e = CalcError::parse("Unexpected character `$`", 7);
  EXPECT_EQ(e.position(), 7u);
  EXPECT_EQ(e.parse_message(), "Unexpected character `$`");
  EXPECT_STREQ(e.what(), "Unexpected character `$` at character 7");
}

}  // namespace
}  // namespace tallora
