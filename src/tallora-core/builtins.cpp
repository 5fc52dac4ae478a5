#include "tallora-core/builtins.hpp"

#include <algorithm>

#include "tallora-core/constants.hpp"
#include "tallora-core/units.hpp"

namespace tallora {

namespace {

// "line" followed by one or more digits: the names under which document lines bind their values.
bool is_line_variable(std::string_view name) {
  constexpr std::string_view prefix = "line";
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return false;
  return std::all_of(name.begin() + prefix.size(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool is_reserved_name(std::string_view name) noexcept {
  return name == "to" || name == "ans" || is_function_name(name) || builtin_value(name) != nullptr ||
         unit_by_name(name) != nullptr || scientific_constant(name) != nullptr || is_line_variable(name);
}

}  // namespace tallora
