// tallora-host: the product's command host (permission check, dispatcher, evaluation workers,
// save queue) over the in-memory desktop, spoken to in JSON lines.
//
//   in:  {"id": 7, "window": "main", "cmd": "evaluate_expression", "args": {...}, "origin": "..."}
//        {"id": 8, "host": "hold_saves"}   {"id": 9, "host": "release_saves"}
//   out: {"id":7,"ok":true,"value":...} or {"id":7,"ok":false,"error":...}
//        {"event":"preferences-changed","window":"*","payload":...}
//        {"effect":"show","window":"main"}
//
// Effects and events to pages are lines of their own, written before the answer of the command
// that caused them. Evaluation answers come from the workers and workspace answers from the save
// queue, so either may come after later answers. While the saves are held, as a slow disk would
// hold them, the save queue starts nothing. At the end of the input the host releases the saves,
// waits for every answer and exits with 0. The data folder and the launcher folders are under
// HOME; HOME/usr/local/bin stands for /usr/local/bin.
#include <filesystem>
#include <future>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "context/app_context.hpp"
#include "context/content_security_policy.hpp"
#include "service/data_folder.hpp"
#include "service/json_writer.hpp"
#include "service/saved_state.hpp"
#include "shell/command_host.hpp"
#include "shell/command_table.hpp"
#include "shell/stored_preferences_port.hpp"
#include "support/in_memory_desktop.hpp"

namespace {

using namespace tallora;

class LineWriter {
public:
  void write(const std::string& line) {
    std::lock_guard lock(mutex_);
    std::cout << line << '\n' << std::flush;
  }

private:
  std::mutex mutex_;
};

std::string answer_line(const nlohmann::json& id, const shell::CommandResult& answer) {
  std::string line = "{\"id\":" + service::compact_text(id) + ",\"ok\":" + (answer.ok() ? "true" : "false");
  line += answer.ok() ? ",\"value\":" : ",\"error\":";
  line += answer.json();
  line += '}';
  return line;
}

std::string host_error(const nlohmann::json& id, const std::string& reason) {
  return answer_line(id, shell::CommandResult::failure_message("host: " + std::string(reason)));
}

/// Holds the save queue with a task of its own until released: the saves and loads behind it
/// wait side by side, as behind a slow disk.
class SaveHold {
public:
  explicit SaveHold(service::SaveQueue& saves) : saves_(saves) {}
  ~SaveHold() { release(); }
  SaveHold(const SaveHold&) = delete;
  SaveHold& operator=(const SaveHold&) = delete;

  /// False when the saves are held already.
  bool hold() {
    if (gate_) return false;
    gate_.emplace();
    saves_.post(
        "host: held",
        [opened = gate_->get_future().share()] {
          opened.wait();
          return shell::CommandResult::null();
        },
        [](const shell::CommandResult&) {});
    return true;
  }
  bool held() const { return gate_.has_value(); }
  void release() {
    if (!gate_) return;
    gate_->set_value();
    gate_.reset();
  }

private:
  service::SaveQueue& saves_;
  std::optional<std::promise<void>> gate_;
};

}  // namespace

int main() {
  std::ios::sync_with_stdio(false);
  // Reading must not flush the output behind the writer's lock: workers write answers meanwhile.
  std::cin.tie(nullptr);
  LineWriter out;
  const context::AppContext app = context::build_app_context(context::embedded_assets(), shell::permission_table());
  const service::SavedState saved(service::resolve_data_folder());
  std::optional<shell::IconImage> icon;
  if (app.default_window_icon) {
    const auto& image = *app.default_window_icon;
    icon = shell::IconImage{image.width, image.height, {image.rgba.begin(), image.rgba.end()}};
  }
  shell::StoredPreferencesPort preferences(saved);
  testing::InMemoryDesktop desktop({.icon = std::move(icon),
                                    .preferences = &preferences,
                                    .product_registrar = true,
                                    .sink = [&out](const std::string& line) { out.write(line); }});
  desktop.start();
  shell::CommandHostOptions options;
  // Launchers never leave HOME: its "usr/local/bin" stands for the system folder.
  options.launcher_places = [] {
    shell::LauncherPlaces places = shell::LauncherPlaces::of_process();
    places.system_folder = places.home ? *places.home / "usr/local/bin" : std::filesystem::path();
    return places;
  };
  shell::CommandHost host(app, saved, desktop.app, std::move(options));
  SaveHold hold(host.saves());

  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    nlohmann::json request = nlohmann::json::parse(line, nullptr, false);
    if (!request.is_object()) {
      out.write(host_error(nullptr, "a request is one JSON object per line"));
      continue;
    }
    // Nothing deeper than the bridge's bound is copied or written: not the id, not the arguments.
    const auto found_id = request.find("id");
    if (found_id != request.end() && shell::nests_deeper_than(*found_id, shell::MAX_ARGUMENT_NESTING)) {
      out.write(
          host_error(nullptr, "the id nests deeper than " + std::to_string(shell::MAX_ARGUMENT_NESTING) + " levels"));
      continue;
    }
    const nlohmann::json id = found_id != request.end() ? *found_id : nlohmann::json();
    if (const auto directive = request.find("host"); directive != request.end()) {
      if (*directive == "hold_saves") {
        out.write(hold.hold() ? answer_line(id, shell::CommandResult::null())
                              : host_error(id, "the saves are held already"));
      } else if (*directive == "release_saves") {
        // Answered before the held saves go on, so that their answers follow it.
        if (hold.held()) {
          out.write(answer_line(id, shell::CommandResult::null()));
          hold.release();
        } else {
          out.write(host_error(id, "the saves are not held"));
        }
      } else {
        out.write(host_error(id, "\"host\" is \"hold_saves\" or \"release_saves\""));
      }
      continue;
    }
    const auto window = request.find("window");
    const auto cmd = request.find("cmd");
    const auto origin = request.find("origin");
    if (window == request.end() || !window->is_string() || cmd == request.end() || !cmd->is_string() ||
        (origin != request.end() && !origin->is_string())) {
      out.write(host_error(id, "a request needs the strings \"window\" and \"cmd\""));
      continue;
    }
    shell::Caller caller{window->get<std::string>(),
                         origin == request.end() ? std::string(context::APP_ORIGIN) : origin->get<std::string>()};
    const auto found_args = request.find("args");
    const nlohmann::json args = found_args != request.end() ? std::move(*found_args) : nlohmann::json::object();
    host.handle(cmd->get<std::string>(), args, caller,
                shell::Responder([&out, id](shell::CommandResult answer) { out.write(answer_line(id, answer)); }));
  }
  hold.release();
  host.wait_idle();
  return 0;
}
