// The names of the built-in one-argument functions.
#pragma once

#include <array>
#include <string_view>

namespace tallora {

inline constexpr std::array<std::string_view, 12> FUNCTION_NAMES = {
    "ln", "sin", "cos", "tan", "exp", "log", "abs", "sqrt", "asin", "acos", "atan", "approx",
};

/// Whether `name` is one of FUNCTION_NAMES (exact, case-sensitive).
constexpr bool is_function_name(std::string_view name) noexcept {
  for (auto f : FUNCTION_NAMES)
    if (f == name) return true;
  return false;
}

}  // namespace tallora
