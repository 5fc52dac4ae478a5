// The application's command handler: the closed table of the 27 commands the pages call.
#pragma once

#include <functional>
#include <string_view>

#include "shell/launcher.hpp"
#include "context/app_context.hpp"
#include "service/app_state.hpp"
#include "service/saved_state.hpp"
#include "shell/command.hpp"
#include "shell/desktop.hpp"
#include "shell/task_runner.hpp"

namespace tallora::shell {

/// What the commands borrow; everything outlives the dispatcher and every task it has spawned.
struct DispatcherServices {
  const context::AppContext& context;
  Desktop& desktop;
  /// Runs the two evaluation commands.
  TaskRunner& workers;
  service::AppState& state;
  /// The data folder and its files.
  const service::SavedState& saved;
  /// Where the launcher commands look; read afresh for every command.
  std::function<LauncherPlaces()> launcher_places = [] { return LauncherPlaces::of_process(); };
};

class Dispatcher {
public:
  explicit Dispatcher(DispatcherServices services) : services_(services) {}

  /// Matches the name exactly, reads the arguments in the command's order and runs it. The
  /// evaluation commands run on a worker (argument errors included) and answer from there;
  /// every other command has answered when this returns. False, with the responder untouched,
  /// only for a name that is no command.
  bool invoke_handler(Command& command);

  /// Whether the name is one of the 27 commands.
  static bool is_command(std::string_view name);

private:
  DispatcherServices services_;
};

}  // namespace tallora::shell
