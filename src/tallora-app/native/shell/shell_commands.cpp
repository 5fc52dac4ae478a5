#include "shell/shell_commands.hpp"

#include <array>

#include "shell/arguments.hpp"

namespace tallora::shell {

namespace {

constexpr std::array<std::string_view, 8> SHELL_COMMANDS = {
    "plugin:app|version",      "plugin:event|listen",        "plugin:event|unlisten",
    "plugin:autostart|enable", "plugin:autostart|disable",   "plugin:autostart|is_enabled",
    "plugin:window|close",     "plugin:window|start_dragging",
};

Answer from_outcome(const Outcome& outcome) { return outcome ? Answer::failure(*outcome) : Answer::null(); }

std::string version_text(const SemanticVersion& version) {
  std::string text = std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                     std::to_string(version.patch);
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
  const Arguments args(command.name, command.args);
  const std::string_view name = command.name;
  Answer answer;
  try {
    if (name == "plugin:app|version") {
      answer = Answer::success(json_string(version_text(context_.package.version)));
    } else if (name == "plugin:event|listen") {
      args.string("event");
      answer = Answer::success(std::to_string(next_listener_.fetch_add(1)));
    } else if (name == "plugin:event|unlisten") {
      args.string("event");
      args.u32("eventId");
      answer = Answer::null();
    } else if (name == "plugin:autostart|enable") {
      answer = from_outcome(desktop_.set_autostart(true));
    } else if (name == "plugin:autostart|disable") {
      answer = from_outcome(desktop_.set_autostart(false));
    } else if (name == "plugin:autostart|is_enabled") {
      answer = Answer::success(desktop_.autostart_enabled() ? "true" : "false");
    } else if (name == "plugin:window|close") {
      answer = from_outcome(desktop_.close_window(command.window));
    } else {
      answer = from_outcome(desktop_.start_dragging(command.window));
    }
  } catch (const ArgumentError& error) {
    answer = Answer::failure(error.text());
  }
  command.respond(std::move(answer));
  return true;
}

}  // namespace tallora::shell
