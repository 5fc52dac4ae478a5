// The evaluation commands: one expression, a Line-mode document, and forgetting the previous result.
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "service/app_state.hpp"
#include "service/command_result.hpp"
#include "tallora-core/settings.hpp"

namespace tallora::service {

inline constexpr std::string_view PRECISION_MESSAGE = "Precision must be Auto (0) or between 2 and 256 digits.";
inline constexpr std::string_view SEPARATORS_MESSAGE = "Decimal and grouping separators must be different.";

/// The first settings rule that fails, or none.
std::optional<std::string_view> check_settings(const CalculationSettings& calculation, const DisplaySettings& display);

/// Runs to completion on the calling thread; callers put it on a worker.
CommandResult evaluate_expression(AppState& state, const nlohmann::json& args);
CommandResult evaluate_document_lines(AppState& state, const nlohmann::json& args);
CommandResult clear_result_context(AppState& state);

}  // namespace tallora::service
