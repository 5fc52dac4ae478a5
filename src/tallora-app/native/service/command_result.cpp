#include "service/command_result.hpp"

#include <nlohmann/json.hpp>

namespace tallora::service {

CommandResult CommandResult::failure_message(std::string_view message) {
  // Replace rather than throw on bytes that are not UTF-8: a rejection must always be sendable.
  return CommandResult(false, nlohmann::json(std::string(message)).dump(-1, ' ', false,
                                                                       nlohmann::json::error_handler_t::replace));
}

}  // namespace tallora::service
