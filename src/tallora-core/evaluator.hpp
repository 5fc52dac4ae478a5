// The engine's entry for one expression: text to value, by way of the tree.
#pragma once

#include <optional>
#include <string_view>

#include "tallora-core/ast.hpp"
#include "tallora-core/builtins.hpp"
#include "tallora-core/parser.hpp"
#include "tallora-core/settings.hpp"
#include "tallora-core/value.hpp"

namespace tallora {

/// What one statement computes: its value, and the name an assignment gives it.
struct StatementValue {
  std::optional<std::string> assigned;
  Value value;
};

/// The one pipeline of a statement, for single expressions and document lines alike: tokenizes
/// `text`, parses it by the settings' parsing mode and evaluates it in `context` (read only).
/// Throws the first CalcError met. Every approximate part of the value is finite.
StatementValue evaluate_statement(std::string_view text, const Context& context, const CalculationSettings& settings,
                                  Assignments assignments);

/// One expression (no assignment) through `evaluate_statement`.
Value evaluate(std::string_view text, const Context& context, CalculationSettings settings);

/// Evaluates a tree depth first, left before right.
Value eval_expr(const Expr& expr, const Context& context, const CalculationSettings& settings);

/// The value of a built-in name (scientific constant, `e`, `i` in complex mode, `pi`, a unit
/// without offset), or nothing. Variables are not looked at.
std::optional<Value> eval_name(std::string_view name, const CalculationSettings& settings);

/// The factor that turns an angle in `unit` into radians, at `bits` precision:
/// pi/180 for degrees, 1 for radians, pi/200 for gradians.
Number angle_factor(AngleUnit unit, mpfr_prec_t bits);

}  // namespace tallora
