// The page-to-native channel's one entry: permission check, nesting bound, then the dispatcher.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "context/permissions.hpp"
#include "shell/access.hpp"
#include "shell/command.hpp"
#include "shell/dispatcher.hpp"

namespace tallora::shell {

/// How deeply arrays and objects may nest inside a command's arguments. No command reads more
/// than four levels; the bound keeps every later walk of the value (copies, writers) shallow.
inline constexpr std::size_t MAX_ARGUMENT_NESTING = 256;

/// Whether arrays and objects nest more than `limit` levels inside `value` (a scalar is level
/// zero, `[]` level one). Walks no deeper than `limit` + 1 levels, without recursion.
bool nests_deeper_than(const nlohmann::json& value, std::size_t limit);

/// Used by the GTK bridge and the headless host alike.
class Bridge {
public:
  Bridge(const context::PermissionTable& permissions, Dispatcher& dispatcher)
      : permissions_(permissions), dispatcher_(dispatcher) {}

  /// Refuses a command the caller may not use ("Command {} not allowed by ACL") and one whose
  /// arguments nest too deeply (an argument error naming the key) without running anything;
  /// otherwise runs it. A granted name that nothing handles answers "Command {} not found".
  /// The responder gets exactly one answer, now or (evaluation) later from a worker.
  void handle(std::string_view name, const nlohmann::json& args, const Caller& caller, Responder respond);
  /// The same with the arguments as JSON text; a key written twice keeps its last value, and
  /// text that does not parse holds no keys.
  void handle(std::string_view name, std::string_view args_json, const Caller& caller, Responder respond);

private:
  const context::PermissionTable& permissions_;
  Dispatcher& dispatcher_;
};

}  // namespace tallora::shell
