#include "shell/bridge.hpp"

#include <utility>
#include <vector>

#include "service/command_args.hpp"

namespace tallora::shell {

namespace {

// The first argument whose value nests too deeply: the key, in the arguments' order.
std::optional<std::string> too_deep_argument(const nlohmann::json& args) {
  if (!args.is_object()) return std::nullopt;  // holds no keys: nothing reads it
  for (const auto& [key, value] : args.items()) {
    if (nests_deeper_than(value, MAX_ARGUMENT_NESTING - 1)) return key;
  }
  return std::nullopt;
}

}  // namespace

bool nests_deeper_than(const nlohmann::json& value, std::size_t limit) {
  if (!value.is_structured()) return false;
  // One open container per level, each with the position of its next child.
  struct Level {
    const nlohmann::json* container;
    nlohmann::json::const_iterator next;
  };
  std::vector<Level> path;
  path.push_back({&value, value.cbegin()});
  while (!path.empty()) {
    Level& level = path.back();
    if (level.next == level.container->cend()) {
      path.pop_back();
      continue;
    }
    const nlohmann::json& child = *level.next++;
    if (!child.is_structured()) continue;
    if (path.size() >= limit) return true;
    path.push_back({&child, child.cbegin()});
  }
  return false;
}

void Bridge::handle(std::string_view name, const nlohmann::json& args, const Caller& caller, Responder respond) {
  if (auto refused = refusal(permissions_, caller, name)) {
    respond(CommandResult::failure_message(*refused));
    return;
  }
  if (auto key = too_deep_argument(args)) {
    respond(CommandResult::failure_message(service::invalid_args_message(
        *key, name, "nested deeper than " + std::to_string(MAX_ARGUMENT_NESTING) + " levels")));
    return;
  }
  if (dispatcher_.invoke_handler(name, args, caller.window, respond)) return;
  respond(CommandResult::failure_message("Command " + std::string(name) + " not found"));
}

void Bridge::handle(std::string_view name, std::string_view args_json, const Caller& caller, Responder respond) {
  handle(name, nlohmann::json::parse(args_json, nullptr, false), caller, std::move(respond));
}

}  // namespace tallora::shell
