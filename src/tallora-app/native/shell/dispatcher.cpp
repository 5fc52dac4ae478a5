#include "shell/dispatcher.hpp"

#include <array>
#include <functional>

#include "shell/arguments.hpp"
#include "shell/links.hpp"
#include "shell/platform_capabilities.hpp"
#include "shell/window_colour.hpp"

namespace tallora::shell {

namespace {

using Services = DispatcherServices;

/// Runs on the delivering thread; the answer is sent before the handler returns.
using RunNow = Answer (*)(Services&, const Arguments&, const Command&);
/// Reads the arguments on the delivering thread and returns the work for a worker.
using RunLater = std::function<Answer()> (*)(Services&, const Arguments&, const Command&);

struct CommandRow {
  std::string_view name;
  RunNow now = nullptr;
  RunLater later = nullptr;
};

Answer from_outcome(const Outcome& outcome) { return outcome ? Answer::failure(*outcome) : Answer::null(); }

std::string with_cause(std::string_view sentence, std::string_view cause) {
  std::string text(sentence);
  text.append(cause);
  return text;
}

// A command whose service is not in this program yet answers this error instead of running.
Answer placeholder_not_built(std::string_view command) {
  std::string text = "Tallora cannot run ";
  text.append(command).append(" in this build.");
  return Answer::failure(text);
}

// ---- evaluation (worker) ----

std::function<Answer()> evaluate_expression(Services&, const Arguments& args, const Command&) {
  args.string("input");
  args.required("calculationSettings");
  args.required("displaySettings");
  args.boolean("automaticAns");
  args.boolean("commitResult");
  args.optional_string("lastResult");
  return [] { return placeholder_not_built("evaluate_expression"); };
}

std::function<Answer()> evaluate_document_lines(Services&, const Arguments& args, const Command&) {
  args.strings("lines");
  args.required("calculationSettings");
  args.required("displaySettings");
  args.boolean("automaticAns");
  return [] { return placeholder_not_built("evaluate_document_lines"); };
}

Answer clear_result_context(Services&, const Arguments&, const Command&) {
  return placeholder_not_built("clear_result_context");
}

// ---- saved state ----

Answer load_preferences(Services&, const Arguments&, const Command&) {
  return placeholder_not_built("load_preferences");
}

Answer save_preferences(Services&, const Arguments& args, const Command&) {
  args.required("preferences");
  return placeholder_not_built("save_preferences");
}

Answer load_workspace(Services&, const Arguments&, const Command&) { return placeholder_not_built("load_workspace"); }

Answer save_workspace(Services&, const Arguments& args, const Command&) {
  args.required("workspace");
  return placeholder_not_built("save_workspace");
}

// ---- constants ----

Answer list_scientific_constants(Services&, const Arguments&, const Command&) {
  return placeholder_not_built("list_scientific_constants");
}

Answer insert_scientific_constant(Services&, const Arguments& args, const Command&) {
  args.string("identifier");
  return placeholder_not_built("insert_scientific_constant");
}

Answer platform_capabilities_command(Services&, const Arguments&, const Command&) {
  return Answer::success(to_json(platform_capabilities()));
}

// ---- windows ----

Answer frontend_ready(Services& s, const Arguments&, const Command&) {
  if (s.desktop.claim_reveal()) (void)s.desktop.show_window("main");
  return Answer::null();
}

Answer show_main_window(Services& s, const Arguments&, const Command&) {
  return from_outcome(s.desktop.show_window("main"));
}

Answer show_settings_window(Services& s, const Arguments& args, const Command&) {
  if (auto category = args.optional_string("category")) {
    s.pending_settings_category.put(*category);
    (void)s.desktop.emit_to("settings", "settings-category", json_string(*category));
  }
  return from_outcome(s.desktop.show_window("settings"));
}

Answer take_settings_category(Services& s, const Arguments&, const Command&) {
  const auto category = s.pending_settings_category.take();
  return category ? Answer::success(json_string(*category)) : Answer::null();
}

Answer show_widget(Services& s, const Arguments&, const Command&) {
  return from_outcome(s.desktop.show_window("widget"));
}

Answer hide_widget(Services& s, const Arguments&, const Command&) {
  return from_outcome(s.desktop.hide_window("widget"));
}

// Centring never makes the widget: a page may ask before it was ever shown.
Answer center_widget(Services& s, const Arguments&, const Command&) {
  if (!s.desktop.window_exists("widget")) return Answer::null();
  return from_outcome(s.desktop.center_window("widget"));
}

Answer warm_widget(Services& s, const Arguments&, const Command&) {
  return from_outcome(s.desktop.prepare_widget());
}

Answer set_window_background(Services& s, const Arguments& args, const Command& command) {
  if (!s.desktop.is_webview_window(command.window)) {
    return Answer::failure("current webview is not a WebviewWindow");
  }
  const std::string text = args.string("color");
  const auto colour = parse_hex_colour(text);
  if (!colour) return Answer::failure("`" + text + "` is not a #rrggbb colour.");
  if (s.desktop.set_window_background(command.window, *colour) ||
      s.desktop.set_webview_background(command.window, *colour)) {
    return Answer::failure("Tallora could not repaint its window.");
  }
  return Answer::null();
}

Answer apply_dock_policy(Services& s, const Arguments&, const Command&) {
  s.desktop.apply_dock_policy();
  return Answer::null();
}

Answer sync_tray_menu(Services& s, const Arguments&, const Command&) {
  (void)s.desktop.set_tray_menu(TrayChecks{});
  return Answer::null();
}

// ---- shortcut ----

Answer widget_shortcut_status(Services& s, const Arguments&, const Command&) {
  return Answer::success(to_json(s.desktop.widget_shortcut_status()));
}

Answer apply_widget_shortcut(Services& s, const Arguments& args, const Command&) {
  const std::string shortcut = args.string("shortcut");
  const bool enabled = args.boolean("enabled");
  auto outcome = s.desktop.apply_widget_shortcut(shortcut, enabled);
  if (const auto* status = std::get_if<ShortcutStatus>(&outcome)) return Answer::success(to_json(*status));
  return Answer::rejection(to_json(std::get<ShortcutCommandError>(outcome)));
}

// ---- launcher ----

Answer cli_status(Services&, const Arguments&, const Command&) { return placeholder_not_built("cli_status"); }
Answer install_cli(Services&, const Arguments&, const Command&) { return placeholder_not_built("install_cli"); }
Answer uninstall_cli(Services&, const Arguments&, const Command&) { return placeholder_not_built("uninstall_cli"); }

// ---- links ----

Answer open_external(Services& s, const Arguments& args, const Command&) {
  const std::string url = args.string("url");
  if (!is_allowed_link(url)) return Answer::failure("Tallora only opens Marrowgate and credit links.");
  if (auto error = s.desktop.open_url(url)) return Answer::failure(with_cause("Tallora could not open the browser: ", *error));
  return Answer::null();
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
      services_.workers.spawn([work = row->later(services_, args, command), respond = command.respond]() mutable {
        respond(work());
      });
    }
  } catch (const ArgumentError& error) {
    command.respond(Answer::failure(error.text()));
  }
  return true;
}

}  // namespace tallora::shell
