#include "shell/dispatcher.hpp"

#include <array>
#include <functional>
#include <stdexcept>
#include <utility>

#include "service/evaluation_commands.hpp"
#include "service/saved_state_commands.hpp"
#include "shell/arguments.hpp"
#include "shell/constants_catalog.hpp"
#include "shell/links.hpp"
#include "shell/platform_capabilities.hpp"
#include "shell/window_colour.hpp"
#include "tallora-core/constants.hpp"

namespace tallora::shell {

namespace {

using Services = DispatcherServices;

/// Runs on the delivering thread; the answer is sent before the handler returns.
using RunNow = CommandResult (*)(Services&, const Arguments&, const Command&);
/// Runs on a worker with its own copy of the arguments, and answers from there.
using RunLater = CommandResult (*)(Services&, const nlohmann::json& args);

struct CommandRow {
  std::string_view name;
  RunNow now = nullptr;
  RunLater later = nullptr;
};

CommandResult from_outcome(const Outcome& outcome) {
  return outcome ? CommandResult::failure_message(*outcome) : CommandResult::null();
}

std::string with_cause(std::string_view sentence, std::string_view cause) {
  std::string text(sentence);
  text.append(cause);
  return text;
}

// Events of the saved-state commands go to the pages through the desktop.
class DesktopEvents final : public service::EventSink {
public:
  explicit DesktopEvents(Desktop& desktop) : desktop_(desktop) {}
  void emit(std::string_view event, std::string_view payload, std::optional<std::string_view> target) override {
    const Outcome failed = target ? desktop_.emit_to(*target, event, payload) : desktop_.emit_all(event, payload);
    if (failed) throw std::runtime_error(*failed);
  }

private:
  Desktop& desktop_;
};

// ---- evaluation (worker) ----

CommandResult evaluate_expression(Services& s, const nlohmann::json& args) {
  return service::evaluate_expression(s.state, args);
}

CommandResult evaluate_document_lines(Services& s, const nlohmann::json& args) {
  return service::evaluate_document_lines(s.state, args);
}

CommandResult clear_result_context(Services& s, const Arguments&, const Command&) {
  return service::clear_result_context(s.state);
}

// ---- saved state ----

CommandResult load_preferences(Services& s, const Arguments&, const Command&) {
  return service::load_preferences(s.saved);
}

CommandResult save_preferences(Services& s, const Arguments&, const Command& command) {
  DesktopEvents events(s.desktop);
  return service::save_preferences(s.saved, command.args, events);
}

CommandResult load_workspace(Services& s, const Arguments&, const Command&) { return service::load_workspace(s.saved); }

CommandResult save_workspace(Services& s, const Arguments&, const Command& command) {
  return service::save_workspace(s.saved, command.args);
}

// ---- constants ----

CommandResult list_scientific_constants(Services&, const Arguments&, const Command&) {
  return CommandResult::success(constants_catalog_json());
}

CommandResult insert_scientific_constant(Services& s, const Arguments& args, const Command&) {
  const std::string identifier = args.get<std::string>("identifier");
  if (scientific_constant(identifier) == nullptr) {
    return CommandResult::failure_message("That scientific constant is not in this catalog.");
  }
  if (auto error = s.desktop.emit_to("main", "insert-line-constant", json_string(identifier))) {
    return CommandResult::failure_message(with_cause("Tallora could not send the constant to Line mode: ", *error));
  }
  return CommandResult::null();
}

CommandResult platform_capabilities_command(Services&, const Arguments&, const Command&) {
  return CommandResult::success(to_json(platform_capabilities()));
}

// ---- windows ----

CommandResult frontend_ready(Services& s, const Arguments&, const Command&) {
  s.desktop.frontend_ready();
  return CommandResult::null();
}

CommandResult show_main_window(Services& s, const Arguments&, const Command&) {
  return from_outcome(s.desktop.show_window("main"));
}

CommandResult show_settings_window(Services& s, const Arguments& args, const Command&) {
  if (auto category = args.optional<std::string>("category")) {
    // A poisoned lock leaves the pending value as it was.
    s.state.pending_settings_category.with([&](std::optional<std::string>& pending) { pending = *category; });
    (void)s.desktop.emit_to("settings", "settings-category", json_string(*category));
  }
  return from_outcome(s.desktop.show_window("settings"));
}

CommandResult take_settings_category(Services& s, const Arguments&, const Command&) {
  std::optional<std::string> category;
  s.state.pending_settings_category.with_even_if_poisoned(
      [&](std::optional<std::string>& pending) { category = std::exchange(pending, std::nullopt); });
  return category ? CommandResult::success(json_string(*category)) : CommandResult::null();
}

CommandResult show_widget(Services& s, const Arguments&, const Command&) {
  return from_outcome(s.desktop.show_window("widget"));
}

CommandResult hide_widget(Services& s, const Arguments&, const Command&) {
  return from_outcome(s.desktop.hide_window("widget"));
}

CommandResult center_widget(Services& s, const Arguments&, const Command&) {
  return from_outcome(s.desktop.center_widget());
}

CommandResult warm_widget(Services& s, const Arguments&, const Command&) {
  return from_outcome(s.desktop.prepare_widget());
}

CommandResult set_window_background(Services& s, const Arguments& args, const Command& command) {
  if (!s.desktop.is_webview_window(command.window)) {
    return CommandResult::failure_message("current webview is not a WebviewWindow");
  }
  const std::string text = args.get<std::string>("color");
  const auto colour = parse_hex_colour(text);
  if (!colour) return CommandResult::failure_message("`" + text + "` is not a #rrggbb colour.");
  if (s.desktop.set_window_background(command.window, *colour) ||
      s.desktop.set_webview_background(command.window, *colour)) {
    return CommandResult::failure_message("Tallora could not repaint its window.");
  }
  return CommandResult::null();
}

CommandResult apply_dock_policy(Services& s, const Arguments&, const Command&) {
  s.desktop.apply_dock_policy();
  return CommandResult::null();
}

CommandResult sync_tray_menu(Services& s, const Arguments&, const Command&) {
  s.desktop.sync_tray_menu();
  return CommandResult::null();
}

// ---- shortcut ----

CommandResult widget_shortcut_status(Services& s, const Arguments&, const Command&) {
  return CommandResult::success(to_json(s.desktop.widget_shortcut_status()));
}

CommandResult apply_widget_shortcut(Services& s, const Arguments& args, const Command&) {
  const std::string shortcut = args.get<std::string>("shortcut");
  const bool enabled = args.get<bool>("enabled");
  auto outcome = s.desktop.apply_widget_shortcut(shortcut, enabled);
  if (const auto* status = std::get_if<ShortcutStatus>(&outcome)) return CommandResult::success(to_json(*status));
  return CommandResult::failure(to_json(std::get<ShortcutCommandError>(outcome)));
}

// ---- launcher ----

CommandResult launcher_answer(const LauncherResult& result) {
  if (const auto* error = std::get_if<LauncherError>(&result))
    return CommandResult::failure_message(error->message);
  return CommandResult::success(launcher_status_json(std::get<LauncherStatus>(result)).dump());
}

CommandResult cli_status(Services& s, const Arguments&, const Command&) {
  return launcher_answer(launcher::status(s.launcher_places()));
}

CommandResult install_cli(Services& s, const Arguments&, const Command&) {
  return launcher_answer(launcher::install(s.launcher_places()));
}

CommandResult uninstall_cli(Services& s, const Arguments&, const Command&) {
  return launcher_answer(launcher::uninstall(s.launcher_places()));
}

// ---- links ----

CommandResult open_external(Services& s, const Arguments& args, const Command&) {
  const std::string url = args.get<std::string>("url");
  if (!is_allowed_link(url)) return CommandResult::failure_message("Tallora only opens Marrowgate and credit links.");
  if (auto error = s.desktop.open_url(url))
    return CommandResult::failure_message(with_cause("Tallora could not open the browser: ", *error));
  return CommandResult::null();
}

// clang-format off
constexpr std::array<CommandRow, 27> COMMANDS = {{
    {"evaluate_expression",        nullptr,                        evaluate_expression},
    {"evaluate_document_lines",    nullptr,                        evaluate_document_lines},
    {"clear_result_context",       clear_result_context,           nullptr},
    {"load_preferences",           load_preferences,               nullptr},
    {"save_preferences",           save_preferences,               nullptr},
    {"load_workspace",             load_workspace,                 nullptr},
    {"save_workspace",             save_workspace,                 nullptr},
    {"list_scientific_constants",  list_scientific_constants,      nullptr},
    {"insert_scientific_constant", insert_scientific_constant,     nullptr},
    {"platform_capabilities",      platform_capabilities_command,  nullptr},
    {"frontend_ready",             frontend_ready,                 nullptr},
    {"show_main_window",           show_main_window,               nullptr},
    {"show_settings_window",       show_settings_window,           nullptr},
    {"take_settings_category",     take_settings_category,         nullptr},
    {"show_widget",                show_widget,                    nullptr},
    {"hide_widget",                hide_widget,                    nullptr},
    {"center_widget",              center_widget,                  nullptr},
    {"warm_widget",                warm_widget,                    nullptr},
    {"set_window_background",      set_window_background,          nullptr},
    {"apply_dock_policy",          apply_dock_policy,              nullptr},
    {"sync_tray_menu",             sync_tray_menu,                 nullptr},
    {"widget_shortcut_status",     widget_shortcut_status,         nullptr},
    {"apply_widget_shortcut",      apply_widget_shortcut,          nullptr},
    {"cli_status",                 cli_status,                     nullptr},
    {"install_cli",                install_cli,                    nullptr},
    {"uninstall_cli",              uninstall_cli,                  nullptr},
    {"open_external",              open_external,                  nullptr},
}};
// clang-format on

const CommandRow* find_command(std::string_view name) {
  for (const CommandRow& row : COMMANDS) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

}  // namespace

bool Dispatcher::is_command(std::string_view name) { return find_command(name) != nullptr; }

bool Dispatcher::invoke_handler(Command& command) {
  const CommandRow* row = find_command(command.name);
  if (row == nullptr) return false;
  const Arguments args(command.name, command.args);
  try {
    if (row->now != nullptr) {
      command.respond(row->now(services_, args, command));
    } else {
      // The task borrows what the services refer to, not the dispatcher itself.
      services_.workers.spawn([services = services_, later = row->later, args = command.args,
                               respond = command.respond]() mutable { respond(later(services, args)); });
    }
  } catch (const service::ArgumentError& error) {
    command.respond(CommandResult::failure_message(error.what()));
  }
  return true;
}

}  // namespace tallora::shell
