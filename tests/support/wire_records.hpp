// Valid arguments the pages send, for tests that need a command to get past its decoding.
#pragma once

#include <nlohmann/json.hpp>

namespace tallora::testing {

// Locale fields shared by both settings records; calculation_settings and display_settings each
// embed a fresh copy, so a test can edit one record's locale without touching the other.
inline nlohmann::json locale_record() {
  return {{"tag", "en-US"}, {"decimal_separator", "."}, {"grouping_separator", ","}};
}

inline nlohmann::json calculation_settings() {
  return {{"precision", 0},          {"complex_mode", false},  {"parsing_mode", "auto"},
          {"angle_unit", "radians"}, {"decimal_input", false}, {"locale", locale_record()}};
}

inline nlohmann::json display_settings() {
  return {
      {"precision", 0},   {"rounding_mode", "half-even"}, {"output_format", "automatic"}, {"locale", locale_record()},
      {"grouping", true}, {"trailing_zeros", false}};
}

// The top-level keys are camelCase, unlike the snake_case fields inside the settings records. The
// default input is a plain product, so a test can pass only the settings and flags.
inline nlohmann::json evaluate_expression_args(const char* input = "6*7") {
  return {{"input", input},
          {"calculationSettings", calculation_settings()},
          {"displaySettings", display_settings()},
          {"automaticAns", false},
          {"commitResult", false}};
}

// The second line uses the name the first one assigns.
inline nlohmann::json evaluate_document_lines_args() {
  return {{"lines", {"x = 2", "x * 3"}},
          {"calculationSettings", calculation_settings()},
          {"displaySettings", display_settings()},
          {"automaticAns", false}};
}

}  // namespace tallora::testing
