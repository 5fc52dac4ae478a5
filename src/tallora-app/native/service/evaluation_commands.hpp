// The evaluation commands: one expression, a Line-mode document, and forgetting the previous result.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "service/app_state.hpp"
#include "service/command_args.hpp"
#include "service/command_result.hpp"
#include "tallora-core/settings.hpp"

namespace tallora::service {

inline constexpr std::string_view PRECISION_MESSAGE = "Precision must be Auto (0) or between 2 and 256 digits.";
inline constexpr std::string_view SEPARATORS_MESSAGE = "Decimal and grouping separators must be different.";

/// The first settings rule that fails, or none.
std::optional<std::string_view> check_settings(const CalculationSettings& calculation, const DisplaySettings& display);

/// The arguments of `evaluate_expression`.
struct ExpressionRequest {
  std::string input;
  CalculationSettings calculation;
  DisplaySettings display;
  bool automatic_ans = false;
  bool commit_result = false;
  std::optional<std::string> last_result;
};

/// The arguments of `evaluate_document_lines`.
struct DocumentRequest {
  std::vector<std::string> lines;
  CalculationSettings calculation;
  DisplaySettings display;
  bool automatic_ans = false;
};

/// Read in the order the commands declare: `input`, `calculationSettings`, `displaySettings`,
/// `automaticAns`, `commitResult`, `lastResult` (optional); `lines`, `calculationSettings`,
/// `displaySettings`, `automaticAns`.
ExpressionRequest read_expression_request(const Arguments& args);
DocumentRequest read_document_request(const Arguments& args);

/// Run to completion on the calling thread; callers put them on a worker.
CommandResult evaluate_expression(AppState& state, const ExpressionRequest& request);
CommandResult evaluate_document_lines(AppState& state, const DocumentRequest& request);
CommandResult clear_result_context(AppState& state);

/// The whole commands: the arguments are read first (an argument error is the answer), then the
/// request runs.
CommandResult evaluate_expression(AppState& state, const nlohmann::json& args);
CommandResult evaluate_document_lines(AppState& state, const nlohmann::json& args);

}  // namespace tallora::service
