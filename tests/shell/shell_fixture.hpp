// The shell wired in-process with the recording desktop; tasks run when the test says so.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "context/app_context.hpp"
#include "context/content_security_policy.hpp"
#include "service/app_state.hpp"
#include "service/saved_state.hpp"
#include "shell/bridge.hpp"
#include "shell/recording_desktop.hpp"
#include "temp_home.hpp"

namespace tallora::testing {

/// Keeps spawned tasks until `run_all` (or runs them at once), so tests decide the order.
class HeldTasks final : public shell::TaskRunner {
public:
  void spawn(std::function<void()> task) override { tasks.push_back(std::move(task)); }
  void run_all() {
    while (!tasks.empty()) {
      auto task = std::move(tasks.front());
      tasks.pop_front();
      task();
    }
  }
  std::deque<std::function<void()>> tasks;
};

/// An answer as text: "ok <json>" or "error <json>".
inline std::string answer_text(const shell::CommandResult& answer) {
  return (answer.ok() ? "ok " : "error ") + answer.json();
}

class ShellFixture {
public:
  ShellFixture()
      : context(context::build_app_context({})),
        desktop([this](const std::string& line) { lines.push_back(nlohmann::json::parse(line)); }),
        saved(service::ResolvedPath{home.data_folder(), {}}),
        dispatcher({context, desktop, workers, state, saved}),
        shell_commands(context, desktop),
        bridge(context.permissions, shell_commands, dispatcher) {}

  /// Calls through the permission check as a page of the application's own origin; runs any
  /// spawned task. None when no answer came.
  std::optional<shell::CommandResult> call(const std::string& window, const std::string& name,
                                           nlohmann::json args = nlohmann::json::object()) {
    std::optional<shell::CommandResult> answer;
    bridge.handle(name, std::move(args), shell::Caller{window, std::string(context::APP_ORIGIN)},
                  shell::Responder([&answer](shell::CommandResult a) { answer = std::move(a); }));
    workers.run_all();
    return answer;
  }

  /// The whole answer of a call, as text: "ok <json>" or "error <json>".
  std::string text(const std::string& window, const std::string& name, nlohmann::json args = nlohmann::json::object()) {
    const auto answer = call(window, name, std::move(args));
    return answer ? answer_text(*answer) : "<no answer>";
  }

  std::vector<nlohmann::json> take_lines() { return std::exchange(lines, {}); }

  TempHome home;
  std::vector<nlohmann::json> lines;
  context::AppContext context;
  shell::RecordingDesktop desktop;
  HeldTasks workers;
  service::AppState state;
  service::SavedState saved;
  shell::Dispatcher dispatcher;
  shell::ShellCommands shell_commands;
  shell::Bridge bridge;
};

}  // namespace tallora::testing
