// Line-mode documents: lines evaluated top to bottom, each line's value a variable for the lines below.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tallora-core/ast.hpp"
#include "tallora-core/result.hpp"
#include "tallora-core/settings.hpp"
#include "tallora-core/tokenizer.hpp"
#include "tallora-core/value.hpp"

namespace tallora {

/// Lines at this index and beyond are never evaluated.
inline constexpr std::size_t MAX_EVALUATED_LINES = 500;

/// One line's outcome: a value (with the assigned name for an assignment), an error, or nothing.
struct LineResult {
  std::optional<CalculationResponse> value;
  std::optional<std::string> assigned;
  std::optional<std::string> error;
  std::optional<std::string> error_kind;

  friend bool operator==(const LineResult&, const LineResult&) = default;
};

/// A parsed line: an expression, or an assignment of its value to `assigned`.
struct Statement {
  std::optional<std::string> assigned;
  ExprPtr expr;
};

/// Stores `value` under `name`, replacing and dropping any value it held.
void bind(Context& context, std::string name, Value value);

/// Whether an assignment may not use `name`: built-in values, functions, units, `to`, `ans`, "line<digits>".
bool is_reserved_name(std::string_view name);

/// Parses the tokens of one trimmed line by the parsing mode; the environment serves the auto rule.
/// Throws CalcError.
Statement parse_line(const std::vector<Token>& tokens, const Context& environment, ParsingMode mode);

/// The engine's memory of a Line-mode document, so that an edit re-evaluates only from the first
/// changed line. Callers serialise calls on one cache.
class DocumentCache {
public:
  /// One result per line, in order.
  std::vector<LineResult> evaluate(const std::vector<std::string>& lines, const CalculationSettings& calculation,
                                   const DisplaySettings& display, bool automatic_ans);

  std::size_t size() const noexcept { return lines_.size(); }

private:
  // Instead of a full environment per line, each line keeps the value it bound and the names it
  // bound it to; the environment after line k is the replay of lines 0..k. That holds one value
  // per line instead of lines times variables.
  struct Line {
    std::string text;
    std::optional<Value> bound;
    std::vector<std::string> names;
    LineResult result;
  };

  Context environment_after(std::size_t count) const;

  std::vector<Line> lines_;
  std::optional<CalculationSettings> last_calculation_;
  std::optional<DisplaySettings> last_display_;
  bool last_automatic_ans_ = false;
};

}  // namespace tallora
