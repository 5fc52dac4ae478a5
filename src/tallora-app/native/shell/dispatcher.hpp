// The application's command handler: reads a command's arguments, runs it on the main loop or
// a worker, and answers it exactly once, whatever its handler throws.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/command.hpp"
#include "shell/command_table.hpp"

namespace tallora::shell {

/// The text of the answer to a command whose handler failed unexpectedly.
std::string internal_failure_message(std::exception_ptr failure);

class Dispatcher {
public:
  /// `table` is the command table; tests give their own.
  explicit Dispatcher(Services& services, std::span<const CommandSpec> table = command_table())
      : services_(services), table_(table) {}

  /// Matches the name exactly, reads the arguments in the command's order (an argument error
  /// is the answer) and runs the handler: to completion before this returns, or as a task on a
  /// worker or the save queue that answers from there. Every failure that escapes the handler, an exhausted
  /// memory included, is answered as an internal error. False, with the responder untouched,
  /// only for a name that is no command.
  bool invoke_handler(std::string_view name, const nlohmann::json& args, const std::string& window, Responder respond);

private:
  Services& services_;
  std::span<const CommandSpec> table_;
};

}  // namespace tallora::shell
