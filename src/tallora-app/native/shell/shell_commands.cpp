#include "shell/shell_commands.hpp"

#include <array>

#include "shell/arguments.hpp"

namespace tallora::shell {

namespace {

constexpr std::array<std::string_view, 8> SHELL_COMMANDS = {
    "plugin:app|version",       "plugin:event|listen",         "plugin:event|unlisten", "plugin:autostart|enable",
    "plugin:autostart|disable", "plugin:autostart|is_enabled", "plugin:window|close",   "plugin:window|start_dragging",
};

CommandResult from_outcome(const Outcome& outcome) {
  return outcome ? CommandResult::failure_message(*outcome) : CommandResult::null();
}

std::string version_text(const context::SemanticVersion& version) {
  std::string text =
      std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.patch);
  if (!version.pre_release.empty()) text += "-" + version.pre_release;
  if (!version.build.empty()) text += "+" + version.build;
  return text;
}

}  // namespace

bool ShellCommands::is_shell_command(std::string_view name) {
  for (std::string_view known : SHELL_COMMANDS) {
    if (known == name) return true;
  }
  return false;
}

bool ShellCommands::handle(Command& command) {
  if (!is_shell_command(command.name)) return false;
  try {
    command.respond(run(command));
  } catch (const service::ArgumentError& error) {
    command.respond(CommandResult::failure_message(error.what()));
  }
  return true;
}

CommandResult ShellCommands::run(const Command& command) {
  const Arguments args(command.name, command.args);
  const std::string_view name = command.name;
  if (name == "plugin:app|version") return CommandResult::success(json_string(version_text(context_.package.version)));
  if (name == "plugin:event|listen") {
    args.get<std::string>("event");
    return CommandResult::success(std::to_string(next_listener_.fetch_add(1)));
  }
  if (name == "plugin:event|unlisten") {
    args.get<std::string>("event");
    args.get<std::uint32_t>("eventId");
    return CommandResult::null();
  }
  if (name == "plugin:autostart|enable") return from_outcome(desktop_.set_autostart(true));
  if (name == "plugin:autostart|disable") return from_outcome(desktop_.set_autostart(false));
  if (name == "plugin:autostart|is_enabled") {
    const auto enabled = desktop_.autostart_enabled();
    if (const auto* error = std::get_if<std::string>(&enabled)) return CommandResult::failure_message(*error);
    return CommandResult::success(std::get<bool>(enabled) ? "true" : "false");
  }
  if (name == "plugin:window|close") return from_outcome(desktop_.close_window(command.window));
  return from_outcome(desktop_.start_dragging(command.window));
}

}  // namespace tallora::shell
