#include "service/calculation_json.hpp"

#include <nlohmann/json.hpp>

#include "service/json_writer.hpp"

namespace tallora::service {

CalculationErrorResponse CalculationErrorResponse::from(const CalcError& error) {
  CalculationErrorResponse out{std::string(error.code()), error.message(), std::nullopt};
  if (error.has_position()) out.position = error.position();
  return out;
}

namespace {

nlohmann::ordered_json to_ordered_json(const CalculationResponse& response) {
  nlohmann::ordered_json j;
  j["canonical_text"] = response.canonical_text;
  j["displayed_text"] = response.displayed_text;
  j["copy_text"] = response.copy_text;
  j["exact"] = response.exact;
  j["rounded"] = response.rounded;
  return j;
}

}  // namespace

std::string to_json(const CalculationResponse& response) { return compact_text(to_ordered_json(response)); }

namespace {

nlohmann::ordered_json optional_text(const std::optional<std::string>& text) {
  return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

}  // namespace

std::string to_json(const std::vector<LineResult>& lines) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const auto& line : lines) {
    nlohmann::ordered_json j;
    j["value"] = line.value ? to_ordered_json(*line.value) : nlohmann::ordered_json(nullptr);
    j["assigned"] = optional_text(line.assigned);
    j["error"] = optional_text(line.error);
    j["error_kind"] = optional_text(line.error_kind);
    array.push_back(std::move(j));
  }
  return compact_text(array);
}

std::string to_json(const CalculationErrorResponse& error) {
  nlohmann::ordered_json j;
  j["kind"] = error.kind;
  j["message"] = error.message;
  if (error.position) j["position"] = *error.position;
  return compact_text(j);
}

}  // namespace tallora::service
