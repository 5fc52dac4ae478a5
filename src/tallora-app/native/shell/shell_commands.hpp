// The shell's own commands that the pages call: version, events, login item, window frame.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "context/app_context.hpp"
#include "shell/command.hpp"
#include "shell/desktop.hpp"

namespace tallora::shell {

/// "plugin:app|version" (no arguments; the version text), "plugin:event|listen" (`event`: the
/// event name; a new listener id), "plugin:event|unlisten" (`event`, `eventId`; null),
/// "plugin:autostart|enable", "plugin:autostart|disable" (null), "plugin:autostart|is_enabled"
/// (a boolean), "plugin:window|close" and "plugin:window|start_dragging" (null; they act on
/// the calling window). Each answers before `handle` returns.
class ShellCommands {
public:
  ShellCommands(const context::AppContext& context, Desktop& desktop) : context_(context), desktop_(desktop) {}

  /// False, with the responder untouched, for a name that is none of these commands.
  bool handle(Command& command);

  static bool is_shell_command(std::string_view name);

private:
  CommandResult run(const Command& command);

  const context::AppContext& context_;
  Desktop& desktop_;
  std::atomic<std::uint64_t> next_listener_{1};
};

}  // namespace tallora::shell
