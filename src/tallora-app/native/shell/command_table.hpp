// The closed table of the commands the pages call: wire name, windows granted, where it runs,
// argument decoder and handler. The permission check, the dispatcher and the build's export of
// the table all read it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "context/app_context.hpp"
#include "service/app_state.hpp"
#include "service/command_args.hpp"
#include "service/command_result.hpp"
#include "service/save_queue.hpp"
#include "service/saved_state.hpp"
#include "shell/desktop_app.hpp"
#include "shell/launcher.hpp"
#include "shell/task_runner.hpp"

namespace tallora::shell {

using service::CommandResult;

/// What the commands borrow. Everything outlives the dispatcher and every task it has spawned.
struct Services {
  const context::AppContext& context;
  DesktopApp& desktop;
  /// Runs the commands that run on a worker.
  TaskRunner& workers;
  service::AppState& state;
  /// The data folder and its files.
  const service::SavedState& saved;
  /// Where the launcher commands look; read afresh for every command.
  std::function<LauncherPlaces()> launcher_places = [] { return LauncherPlaces::of_process(); };
  /// The next id that "plugin:event|listen" hands out.
  std::atomic<std::uint64_t> next_listener{1};
  /// Runs the commands that run on the save queue; without one they run on the main loop.
  service::SaveQueue* saves = nullptr;
};

/// Where a command's handler runs: to completion on the thread that delivers commands (the
/// main loop); on a worker, so that it may overlap with everything else; or on the save queue,
/// one at a time in the order the commands arrive, so that a file's writes never hold up the
/// main loop and never overtake one another.
enum class RunsOn : std::uint8_t { main_loop, worker, save_queue };

/// How a command is rejected when its handler fails unexpectedly (out of memory, say): with a
/// message, or with the error record its ordinary failures have.
enum class Rejection : std::uint8_t { message, error_record };

/// A command whose arguments have been read: its handler, bound to them.
using BoundCommand = std::function<CommandResult(Services&)>;

/// One row of the table.
struct CommandSpec {
  std::string_view name;
  /// The windows granted the command (context::MAIN | ...).
  std::uint8_t windows = 0;
  RunsOn runs_on = RunsOn::main_loop;
  /// Reads the arguments in the command's order, throwing `service::ArgumentError`, and binds
  /// the handler to them and to the calling window's label.
  BoundCommand (*read)(const service::Arguments& args, const std::string& window) = nullptr;
  Rejection rejection = Rejection::message;
};

/// Every command: the 27 application commands, then the shell's own "plugin:" commands.
std::span<const CommandSpec> command_table();

/// The row with exactly this name in `table`, or null.
const CommandSpec* find_command(std::string_view name, std::span<const CommandSpec> table = command_table());

/// The windows granted a name; NO_WINDOW for a name that is no command.
std::uint8_t granted_windows(std::string_view name);

/// The permission check's view of the table.
context::PermissionTable permission_table();

/// The keys the command's decoder reads, in order.
std::vector<std::string> argument_keys(const CommandSpec& command);

/// The table as the build exports it for the pages' tests: an object keyed by wire name, each
/// {"windows": ["main", ...], "arguments": ["key", ...]}, in table order.
std::string command_table_json();

}  // namespace tallora::shell
