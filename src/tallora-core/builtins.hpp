// The built-in names of the expression language: the twelve functions and the values e, pi and i.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include <mpfr.h>

namespace tallora {

/// Whether a function's argument or its result is an angle in the angle unit.
enum class FunctionAngle : std::uint8_t { None, Argument, Result };
/// The arguments a function accepts.
enum class FunctionDomain : std::uint8_t { Any, Positive, NotNegative, UnitInterval };
/// The MPFR function that computes a function, named rather than pointed to: the command line
/// then binds only the MPFR functions it calls, when it first calls them.
enum class MpfrFunction : std::uint8_t { None, Log, Sin, Cos, Tan, Exp, Log10, Sqrt, Asin, Acos, Atan };

struct FunctionDefinition {
  std::string_view name;
  /// The MPFR function, rounding to nearest; None for `abs` and `approx`, which are not computed with MPFR.
  MpfrFunction mpfr;
  FunctionAngle angle;
  FunctionDomain domain;
};

// clang-format off
/// Every function takes exactly one argument.
inline constexpr std::array<FunctionDefinition, 12> FUNCTIONS = {{
    //  name      MPFR                  angle                    domain
    {"ln",     MpfrFunction::Log,    FunctionAngle::None,     FunctionDomain::Positive},
    {"sin",    MpfrFunction::Sin,    FunctionAngle::Argument, FunctionDomain::Any},
    {"cos",    MpfrFunction::Cos,    FunctionAngle::Argument, FunctionDomain::Any},
    {"tan",    MpfrFunction::Tan,    FunctionAngle::Argument, FunctionDomain::Any},
    {"exp",    MpfrFunction::Exp,    FunctionAngle::None,     FunctionDomain::Any},
    {"log",    MpfrFunction::Log10,  FunctionAngle::None,     FunctionDomain::Positive},
    {"abs",    MpfrFunction::None,   FunctionAngle::None,     FunctionDomain::Any},
    {"sqrt",   MpfrFunction::Sqrt,   FunctionAngle::None,     FunctionDomain::NotNegative},
    {"asin",   MpfrFunction::Asin,   FunctionAngle::Result,   FunctionDomain::UnitInterval},
    {"acos",   MpfrFunction::Acos,   FunctionAngle::Result,   FunctionDomain::UnitInterval},
    {"atan",   MpfrFunction::Atan,   FunctionAngle::Result,   FunctionDomain::Any},
    {"approx", MpfrFunction::None,   FunctionAngle::None,     FunctionDomain::Any},
}};
// clang-format on

/// The function with exactly this name (case-sensitive), or nullptr.
constexpr const FunctionDefinition* function_by_name(std::string_view name) noexcept {
  for (const auto& f : FUNCTIONS)
    if (f.name == name) return &f;
  return nullptr;
}

/// Whether `name` is one of the twelve functions.
constexpr bool is_function_name(std::string_view name) noexcept { return function_by_name(name) != nullptr; }

enum class BuiltinValue : std::uint8_t { E, Pi, I };

struct BuiltinValueDefinition {
  std::string_view name;
  BuiltinValue value;
  /// `i` is a built-in name only in complex mode.
  bool complex_mode_only;
};

// clang-format off
inline constexpr std::array<BuiltinValueDefinition, 3> BUILTIN_VALUES = {{
    //  name   value              complex mode only
    {"e",   BuiltinValue::E,   false},
    {"pi",  BuiltinValue::Pi,  false},
    {"i",   BuiltinValue::I,   true},
}};
// clang-format on

/// The built-in value with exactly this name, in either complex mode, or nullptr.
constexpr const BuiltinValueDefinition* builtin_value(std::string_view name) noexcept {
  for (const auto& v : BUILTIN_VALUES)
    if (v.name == name) return &v;
  return nullptr;
}

/// Whether an assignment may not use `name`: built-in values (in either complex mode), scientific
/// constants, functions, units, `to`, `ans` and "line" followed by digits.
bool is_reserved_name(std::string_view name) noexcept;

}  // namespace tallora
