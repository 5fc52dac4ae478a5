// Argument objects for the evaluation commands, as the pages send them.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tallora::service::testing {

inline nlohmann::json en_us_locale() {
  return {{"tag", "en-US"}, {"decimal_separator", "."}, {"grouping_separator", ","}};
}

inline nlohmann::json calculation_settings() {
  return {{"precision", 0},          {"complex_mode", false},  {"parsing_mode", "auto"},
          {"angle_unit", "radians"}, {"decimal_input", false}, {"locale", en_us_locale()}};
}

inline nlohmann::json display_settings(int precision = 0) {
  return {{"precision", precision},
          {"rounding_mode", "half-even"},
          {"output_format", "automatic"},
          {"locale", en_us_locale()},
          {"grouping", false},
          {"trailing_zeros", false}};
}

inline nlohmann::json expression_args(std::string input, bool automatic_ans = true, bool commit = false) {
  return {{"input", std::move(input)},
          {"calculationSettings", calculation_settings()},
          {"displaySettings", display_settings()},
          {"automaticAns", automatic_ans},
          {"commitResult", commit}};
}

inline nlohmann::json document_args(std::vector<std::string> lines, int display_precision = 0) {
  return {{"lines", std::move(lines)},
          {"calculationSettings", calculation_settings()},
          {"displaySettings", display_settings(display_precision)},
          {"automaticAns", true}};
}

}  // namespace tallora::service::testing
