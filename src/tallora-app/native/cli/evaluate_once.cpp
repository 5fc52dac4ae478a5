#include "cli/evaluate_once.hpp"

#include "tallora-core/errors.hpp"
#include "tallora-core/evaluator.hpp"
#include "tallora-core/result.hpp"
#include "tallora-core/utf8.hpp"

namespace tallora::cli {

// clang-format off
CalculationSettings command_line_calculation_settings() {
  return {.precision             = 50,
          .complex_mode          = false,
          .parsing_mode          = ParsingMode::Auto,
          .angle_unit            = AngleUnit::Radians,
          .decimal_input         = true,
          .locale                = {"en-US", U'.', U','},
          .constants_carry_units = false};
}

DisplaySettings command_line_display_settings() {
  return {.precision           = 16,
          .rounding_mode       = RoundingMode::HalfEven,
          .output_format       = OutputFormat::Automatic,
          .locale              = command_line_calculation_settings().locale,
          .grouping            = false,
          .grouping_style      = GroupingStyle::Standard,
          .grouping_min_digits = 4,
          .decimal_places      = std::nullopt,
          .copy_decimal_places = std::nullopt,
          .trailing_zeros      = false};
}
// clang-format on

Answer evaluate_once(std::string_view expression) {
  const std::string_view text = trim_white_space(expression);
  if (text.empty()) return {false, "no expression given"};
  try {
    const Value value = evaluate(text, Context{}, command_line_calculation_settings());
    // Only the displayed text is printed: the canonical and copy texts are not worth computing.
    return {true, value.displayed_text(command_line_display_settings())};
  } catch (const CalcError& error) {
    return {false, error.message()};
  }
}

}  // namespace tallora::cli
