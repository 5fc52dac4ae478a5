// The answers of the evaluation commands as compact JSON.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <vector>

#include "tallora-core/document.hpp"
#include "tallora-core/errors.hpp"
#include "tallora-core/result.hpp"

namespace tallora::service {

/// The error record of `evaluate_expression`.
struct CalculationErrorResponse {
  /// "settings", "internal", or an engine kind code.
  std::string kind;
  std::string message;
  /// Character index into the input; only for the engine's parse errors.
  std::optional<std::size_t> position;

  static CalculationErrorResponse from(const CalcError& error);
};

/// {"canonical_text":…,"displayed_text":…,"copy_text":…,"exact":…,"rounded":…}
std::string to_json(const CalculationResponse& response);
/// {"kind":…,"message":…} with "position" only when present.
std::string to_json(const CalculationErrorResponse& error);
/// An array of {"value":…,"assigned":…,"error":…,"error_kind":…}, every key always present.
std::string to_json(const std::vector<LineResult>& lines);

}  // namespace tallora::service
