#include "tallora-core/document.hpp"

#include <algorithm>

#include "tallora-core/errors.hpp"
#include "tallora-core/evaluator.hpp"
#include "tallora-core/functions.hpp"
#include "tallora-core/parser.hpp"
#include "tallora-core/units.hpp"

namespace tallora {

namespace {

// Which names are built in must not depend on the user's settings: `i` stays reserved with
// complex mode off.
CalculationSettings reserved_name_settings() {
  CalculationSettings s;
  s.precision = 50;
  s.complex_mode = true;
  s.parsing_mode = ParsingMode::Auto;
  s.angle_unit = AngleUnit::Radians;
  s.decimal_input = true;
  s.locale = LocaleSettings{"en-US", U'.', U','};
  s.constants_carry_units = false;
  return s;
}

bool is_line_variable(std::string_view name) {
  constexpr std::string_view prefix = "line";
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return false;
  return std::all_of(name.begin() + prefix.size(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The name under which line `index` (0-based) binds its value.
std::string line_variable(std::size_t index) { return "line" + std::to_string(index + 1); }

LineResult failed(const CalcError& error) {
  return LineResult{std::nullopt, std::nullopt, error.message(), std::string(error.code())};
}

}  // namespace

void bind(Context& context, std::string name, Value value) {
  auto it = context.find(name);
  if (it != context.end())
    it->second = std::move(value);
  else
    context.emplace(std::move(name), std::move(value));
}

bool is_reserved_name(std::string_view name) {
  if (name == "to" || name == "ans" || is_function_name(name) || unit_by_name(name) != nullptr ||
      is_line_variable(name))
    return true;
  static const CalculationSettings settings = reserved_name_settings();
  return eval_name(name, settings).has_value();
}

Statement parse_line(const std::vector<Token>& tokens, const Context& environment, ParsingMode mode) {
  const bool assignment =
      tokens.size() >= 2 && tokens[0].kind == TokenKind::Ident && tokens[1].kind == TokenKind::Equals;
  if (!assignment) {
    return parse_by_mode(tokens, mode, environment,
                         [](Parser& parser) { return Statement{std::nullopt, parser.parse_statement()}; });
  }
  const Token& name = tokens[0];
  if (is_reserved_name(name.text)) throw CalcError::reserved_symbol(name.text);
  if (tokens[2].kind == TokenKind::End)
    throw CalcError::parse("`" + name.text + "` needs a value after `=`", name.position);
  return parse_by_mode(tokens, mode, environment, [&](Parser& parser) {
    parser.advance();
    parser.advance();
    ExprPtr expr = parser.parse_conversion();
    parser.expect_end();
    return Statement{name.text, std::move(expr)};
  });
}

void DocumentCache::clear() noexcept {
  lines_.clear();
  environment_.clear();
  last_calculation_.reset();
  last_display_.reset();
  last_automatic_ans_ = false;
}

std::vector<std::string> DocumentCache::bound_names(std::size_t index) const {
  const LineResult& result = lines_[index].result;
  if (!result.value) return {};
  std::vector<std::string> names;
  if (result.assigned) names.push_back(*result.assigned);
  if (last_automatic_ans_) names.emplace_back("ans");
  names.push_back(line_variable(index));
  return names;
}

// Runs before the new settings are stored: the dropped lines were bound under the last ones.
void DocumentCache::drop_lines_from(std::size_t count) {
  if (count == 0) {
    lines_.clear();
    environment_.clear();
    return;
  }
  // Names that lines above may also have bound (`ans`, assigned names); usually one or two.
  std::vector<std::string> shadowed;
  for (std::size_t j = count; j < lines_.size(); ++j) {
    auto names = bound_names(j);
    for (std::size_t n = 0; n < names.size(); ++n) {
      environment_.erase(names[n]);
      const bool line_name = n + 1 == names.size();
      if (!line_name && std::find(shadowed.begin(), shadowed.end(), names[n]) == shadowed.end())
        shadowed.push_back(std::move(names[n]));
    }
  }
  lines_.resize(count);
  for (std::size_t j = count; j-- > 0 && !shadowed.empty();) {
    const LineResult& result = lines_[j].result;
    if (!result.value) continue;
    for (auto it = shadowed.begin(); it != shadowed.end();) {
      const bool bound_here = (result.assigned && *it == *result.assigned) || (last_automatic_ans_ && *it == "ans");
      if (!bound_here) {
        ++it;
        continue;
      }
      tallora::bind(environment_, *it, environment_.at(line_variable(j)));
      it = shadowed.erase(it);
    }
  }
}

std::vector<LineResult> DocumentCache::evaluate(const std::vector<std::string>& lines,
                                                const CalculationSettings& calculation,
                                                const DisplaySettings& display, bool automatic_ans) {
  const bool usable = last_calculation_ && last_display_ && *last_calculation_ == calculation &&
                      *last_display_ == display && last_automatic_ans_ == automatic_ans;
  std::size_t kept = 0;
  if (usable) {
    const std::size_t common = std::min(lines.size(), lines_.size());
    while (kept < common && lines[kept] == lines_[kept].text) ++kept;
  }

  if (!(usable && kept == lines.size() && kept == lines_.size())) {
    try {
      drop_lines_from(kept);
      last_calculation_ = calculation;
      last_display_ = display;
      last_automatic_ans_ = automatic_ans;

      lines_.reserve(lines.size());
      for (std::size_t j = kept; j < lines.size(); ++j) {
        Line line{lines[j], {}};
        const std::string_view trimmed = trim_white_space(lines[j]);
        if (j < MAX_EVALUATED_LINES && !trimmed.empty() && trimmed.front() != '#') {
          try {
            const std::vector<Token> tokens = tokenize(trimmed, calculation);
            Statement statement = parse_line(tokens, environment_, calculation.parsing_mode);
            Value value = eval_expr(*statement.expr, environment_, calculation);
            line.result.value = value.result(display);
            if (statement.assigned) tallora::bind(environment_, *statement.assigned, value);
            if (automatic_ans) tallora::bind(environment_, "ans", value);
            tallora::bind(environment_, line_variable(j), std::move(value));
            line.result.assigned = std::move(statement.assigned);
          } catch (const CalcError& error) {
            line.result = failed(error);
          }
        }
        lines_.push_back(std::move(line));
      }
    } catch (...) {
      // Lines and environment may disagree now: start the next call afresh.
      clear();
      throw;
    }
  }

  std::vector<LineResult> results;
  results.reserve(lines_.size());
  for (const auto& line : lines_) results.push_back(line.result);
  return results;
}

}  // namespace tallora
