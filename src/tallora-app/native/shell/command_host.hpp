// The command side of every native front end: the state the commands share, the evaluation
// workers, the save queue, the services, the dispatcher and the bridge, made and torn down in
// order. The windowed application and the headless host both build one.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

#include <nlohmann/json.hpp>

#include "context/app_context.hpp"
#include "service/app_state.hpp"
#include "service/save_queue.hpp"
#include "service/saved_state.hpp"
#include "service/worker_pool.hpp"
#include "shell/bridge.hpp"
#include "shell/command_table.hpp"
#include "shell/dispatcher.hpp"
#include "shell/task_runner.hpp"

namespace tallora::shell {

struct CommandHostOptions {
  /// Threads that run the evaluation commands.
  std::size_t evaluation_threads = 4;
  /// Runs the worker commands in place of the pool, so that a test decides their order; it
  /// outlives the host.
  TaskRunner* workers = nullptr;
  /// Where the launcher commands look; the process's own places when empty.
  std::function<LauncherPlaces()> launcher_places;
};

class CommandHost {
public:
  /// `context`, `saved` and `desktop` outlive the host.
  CommandHost(const context::AppContext& context, const service::SavedState& saved, DesktopApp& desktop,
              CommandHostOptions options = {});
  /// Waits for every evaluation and save handed in: a quit waits for the saves the pages asked for.
  ~CommandHost();
  CommandHost(const CommandHost&) = delete;
  CommandHost& operator=(const CommandHost&) = delete;

  /// A page's call, through the permission check, to the dispatcher (see `Bridge::handle`).
  void handle(std::string_view name, const nlohmann::json& args, const Caller& caller, Responder respond) {
    bridge_.handle(name, args, caller, std::move(respond));
  }
  void handle(std::string_view name, std::string_view args_json, const Caller& caller, Responder respond) {
    bridge_.handle(name, args_json, caller, std::move(respond));
  }

  /// Waits until every command handed in so far has been answered (the pool's and the save
  /// queue's; tasks of a runner from the options run when their owner says).
  void wait_idle();

  Services& services() { return services_; }
  Dispatcher& dispatcher() { return dispatcher_; }
  service::SaveQueue& saves() { return saves_; }

private:
  service::AppState state_;
  std::unique_ptr<service::WorkerPool> pool_;  // none when the options bring their own runner
  std::unique_ptr<WorkerPoolRunner> pool_runner_;
  Services services_;
  service::SaveQueue saves_;
  Dispatcher dispatcher_;
  Bridge bridge_;
};

}  // namespace tallora::shell
