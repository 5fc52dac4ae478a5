#include "service/command_result.hpp"

#include <nlohmann/json.hpp>

#include "service/json_writer.hpp"

namespace tallora::service {

CommandResult CommandResult::failure_message(std::string_view message) {
  return CommandResult(false, compact_text(nlohmann::json(std::string(message))));
}

}  // namespace tallora::service
