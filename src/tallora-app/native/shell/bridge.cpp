#include "shell/bridge.hpp"

namespace tallora::shell {

void Bridge::handle(std::string name, nlohmann::json args, const Caller& caller, Responder respond) {
  if (auto refused = refusal(permissions_, caller, name)) {
    respond(CommandResult::failure_message(*refused));
    return;
  }
  Command command{std::move(name), std::move(args), caller.window, std::move(respond)};
  if (shell_.handle(command) || dispatcher_.invoke_handler(command)) return;
  command.respond(CommandResult::failure_message("Command " + command.name + " not found"));
}

void Bridge::handle(std::string name, std::string_view args_json, const Caller& caller, Responder respond) {
  handle(std::move(name), nlohmann::json::parse(args_json, nullptr, false), caller, std::move(respond));
}

}  // namespace tallora::shell
