// The product's command host in-process, over the in-memory desktop started as the product
// starts; worker tasks run when the test says so.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "context/app_context.hpp"
#include "context/content_security_policy.hpp"
#include "service/saved_state.hpp"
#include "shell/command_host.hpp"
#include "shell/command_table.hpp"
#include "shell/stored_preferences_port.hpp"
#include "support/in_memory_desktop.hpp"
#include "support/temp_home.hpp"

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

inline std::optional<shell::IconImage> icon_of(const context::AppContext& context) {
  if (!context.default_window_icon) return std::nullopt;
  const auto& image = *context.default_window_icon;
  return shell::IconImage{image.width, image.height, {image.rgba.begin(), image.rgba.end()}};
}

inline shell::CommandHostOptions running_on(shell::TaskRunner& workers) {
  shell::CommandHostOptions options;
  options.workers = &workers;
  return options;
}

/// The product's command host over the in-memory desktop, in a temporary home.
class ShellFixture {
public:
  ShellFixture()
      : context(context::build_app_context({}, shell::permission_table())),
        saved(service::ResolvedPath{home.data_folder(), {}}),
        preferences(saved),
        desktop({.icon = icon_of(context),
                 .preferences = &preferences,
                 .product_registrar = true,
                 .sink = [this](const std::string& line) { lines.push_back(nlohmann::json::parse(line)); }}),
        host(context, saved, desktop.app, running_on(workers)) {
    desktop.start();
  }

  /// Calls through the permission check as a page of the application's own origin; runs any
  /// spawned task and waits for the save queue. None when no answer came.
  std::optional<shell::CommandResult> call(const std::string& window, const std::string& name,
                                           nlohmann::json args = nlohmann::json::object()) {
    std::optional<shell::CommandResult> answer;
    host.handle(name, args, shell::Caller{window, std::string(context::APP_ORIGIN)},
                shell::Responder([&answer](shell::CommandResult a) { answer = std::move(a); }));
    workers.run_all();
    host.wait_idle();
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
  service::SavedState saved;
  shell::StoredPreferencesPort preferences;
  InMemoryDesktop desktop;
  HeldTasks workers;
  /// Last, so that it finishes its saves before what they use goes.
  shell::CommandHost host;
};

}  // namespace tallora::testing
