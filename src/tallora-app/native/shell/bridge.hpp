// The page-to-native channel's one entry: permission check, then the shell or the dispatcher.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "context/permissions.hpp"
#include "shell/access.hpp"
#include "shell/command.hpp"
#include "shell/dispatcher.hpp"
#include "shell/shell_commands.hpp"

namespace tallora::shell {

/// Used by the GTK bridge and the headless host alike.
class Bridge {
public:
  Bridge(const context::PermissionTable& permissions, ShellCommands& shell, Dispatcher& dispatcher)
      : permissions_(permissions), shell_(shell), dispatcher_(dispatcher) {}

  /// Refuses a command the caller may not use ("Command {} not allowed by ACL") without running
  /// anything; otherwise runs it. A granted name that nothing handles answers "Command {} not
  /// found". The responder gets exactly one answer, now or (evaluation) later from a worker.
  void handle(std::string name, nlohmann::json args, const Caller& caller, Responder respond);
  /// The same with the arguments as JSON text; a key written twice keeps its last value, and
  /// text that does not parse holds no keys.
  void handle(std::string name, std::string_view args_json, const Caller& caller, Responder respond);

private:
  const context::PermissionTable& permissions_;
  ShellCommands& shell_;
  Dispatcher& dispatcher_;
};

}  // namespace tallora::shell
