// One expression from the command line, evaluated with fixed settings and no variables.
#pragma once

#include <string>
#include <string_view>

#include "tallora-core/settings.hpp"

namespace tallora::cli {

/// The outcome of one command-line evaluation.
struct Answer {
  bool ok = false;
  /// The displayed result when `ok`, else the one-line error message (without the "tallora: " prefix).
  std::string text;
};

/// The calculation settings of the command line: 50 digits, radians, real numbers, "." decimals.
CalculationSettings command_line_calculation_settings();
/// The display settings of the command line: 16 digits, automatic format, no grouping.
DisplaySettings command_line_display_settings();

/// Trims the expression, evaluates it in an empty context and answers the displayed text or the error text.
Answer evaluate_once(std::string_view expression);

}  // namespace tallora::cli
