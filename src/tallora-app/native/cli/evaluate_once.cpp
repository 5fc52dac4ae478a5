#include "cli/evaluate_once.hpp"

#include "tallora-core/errors.hpp"
#include "tallora-core/evaluator.hpp"
#include "tallora-core/result.hpp"
#include "tallora-core/utf8.hpp"

namespace tallora::cli {

namespace {

LocaleSettings command_line_locale() { return {"en-US", U'.', U','}; }

}  // namespace

CalculationSettings command_line_calculation_settings() {
  CalculationSettings settings;
  settings.precision = 50;
  settings.complex_mode = false;
  settings.parsing_mode = ParsingMode::Auto;
  settings.angle_unit = AngleUnit::Radians;
  settings.decimal_input = true;
  settings.locale = command_line_locale();
  settings.constants_carry_units = false;
  return settings;
}

DisplaySettings command_line_display_settings() {
  DisplaySettings settings;
  settings.precision = 16;
  settings.rounding_mode = RoundingMode::HalfEven;
  settings.output_format = OutputFormat::Automatic;
  settings.locale = command_line_locale();
  settings.grouping = false;
  settings.grouping_style = GroupingStyle::Standard;
  settings.grouping_min_digits = 4;
  settings.decimal_places = std::nullopt;
  settings.copy_decimal_places = std::nullopt;
  settings.trailing_zeros = false;
  return settings;
}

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
