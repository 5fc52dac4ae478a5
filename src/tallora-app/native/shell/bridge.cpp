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

}  // namespace tallora::shell
