// The second stage of the expression language: tokens to an expression tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tallora-core/ast.hpp"
#include "tallora-core/errors.hpp"
#include "tallora-core/settings.hpp"
#include "tallora-core/tokenizer.hpp"
#include "tallora-core/value.hpp"

namespace tallora {

/// Deepest nesting of brackets, signs and powers the parser accepts. It keeps the recursion of
/// parsing and evaluating well inside a 512 KiB thread stack.
inline constexpr std::size_t MAX_NESTING_DEPTH = 256;

/// Whether a statement may assign its value to a name: only the lines of a document may.
enum class Assignments : std::uint8_t { Refused, Allowed };

/// A parsed statement: an expression (its nodes owned by the arena it was parsed into), and for
/// an assignment the name it assigns to.
struct Statement {
  std::optional<std::string> assigned;
  ExprPtr expr;
};

/// Why a parse failed, as a value: the automatic mode looks at a failed strict attempt without
/// throwing or formatting anything. `error()` makes the CalcError that reports it.
struct ParseFailure {
  enum class Problem : std::uint8_t {
    InvalidNumber,
    ExpectedOperand,
    UnclosedGroup,
    UnclosedCall,
    ExpectedUnit,
    AssignmentOutsideDocument,
    ImplicitMultiplication,
    TooDeep,
    MissingAssignedValue,
    ReservedName,
    UnknownUnit,
    ExactTooLarge,
  };
  Problem problem;
  /// Character index of the token at fault.
  std::size_t position;
  /// The name at fault for MissingAssignedValue, ReservedName and UnknownUnit (views a token).
  std::string_view name;

  CalcError error() const;
};

/// Parses one statement of `tokens` (ending with End) by the parsing mode, making its nodes in
/// `arena`. `context` is read only by the automatic mode's rule for names before "(". Throws the
/// CalcError of a failed parse.
Statement parse_statement(const std::vector<Token>& tokens, ParsingMode mode, const Context& context,
                          Assignments assignments, ExprArena& arena);

/// Tokenizes `text` and parses one expression by the settings' parsing mode; throws CalcError.
ParsedExpr parse_input(std::string_view text, const CalculationSettings& settings, const Context& context);

}  // namespace tallora
