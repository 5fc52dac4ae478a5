#include "tallora-core/document.hpp"

#include <algorithm>

#include "tallora-core/errors.hpp"
#include "tallora-core/evaluator.hpp"

namespace tallora {

namespace {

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

void DocumentCache::clear() noexcept {
  texts_.clear();
  results_.clear();
  environment_.clear();
  last_calculation_.reset();
  last_display_.reset();
  last_automatic_ans_ = false;
}

std::vector<std::string> DocumentCache::bound_names(std::size_t index) const {
  const LineResult& result = results_[index];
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
    texts_.clear();
    results_.clear();
    environment_.clear();
    return;
  }
  // Names that lines above may also have bound (`ans`, assigned names); usually one or two.
  std::vector<std::string> shadowed;
  for (std::size_t j = count; j < results_.size(); ++j) {
    auto names = bound_names(j);
    for (std::size_t n = 0; n < names.size(); ++n) {
      environment_.erase(names[n]);
      const bool line_name = n + 1 == names.size();
      if (!line_name && std::find(shadowed.begin(), shadowed.end(), names[n]) == shadowed.end())
        shadowed.push_back(std::move(names[n]));
    }
  }
  texts_.resize(count);
  results_.resize(count);
  for (std::size_t j = count; j-- > 0 && !shadowed.empty();) {
    const LineResult& result = results_[j];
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

const std::vector<LineResult>& DocumentCache::evaluate(const std::vector<std::string>& lines,
                                                       const CalculationSettings& calculation,
                                                       const DisplaySettings& display, bool automatic_ans) {
  const bool usable = last_calculation_ && last_display_ && *last_calculation_ == calculation &&
                      *last_display_ == display && last_automatic_ans_ == automatic_ans;
  std::size_t kept = 0;
  if (usable) {
    const std::size_t common = std::min(lines.size(), texts_.size());
    while (kept < common && lines[kept] == texts_[kept]) ++kept;
  }

  if (!(usable && kept == lines.size() && kept == texts_.size())) {
    try {
      drop_lines_from(kept);
      last_calculation_ = calculation;
      last_display_ = display;
      last_automatic_ans_ = automatic_ans;

      texts_.reserve(lines.size());
      results_.reserve(lines.size());
      for (std::size_t j = kept; j < lines.size(); ++j) {
        LineResult result;
        const std::string_view trimmed = trim_white_space(lines[j]);
        if (j < MAX_EVALUATED_LINES && !trimmed.empty() && trimmed.front() != '#') {
          try {
            StatementValue statement = evaluate_statement(trimmed, environment_, calculation, Assignments::Allowed);
            result.value = statement.value.result(display);
            if (statement.assigned) tallora::bind(environment_, *statement.assigned, statement.value);
            if (automatic_ans) tallora::bind(environment_, "ans", statement.value);
            tallora::bind(environment_, line_variable(j), std::move(statement.value));
            result.assigned = std::move(statement.assigned);
          } catch (const CalcError& error) {
            result = failed(error);
          }
        }
        texts_.push_back(lines[j]);
        results_.push_back(std::move(result));
      }
    } catch (...) {
      // Lines and environment may disagree now: start the next call afresh.
      clear();
      throw;
    }
  }

  return results_;
}

}  // namespace tallora
