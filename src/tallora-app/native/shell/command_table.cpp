#include "shell/command_table.hpp"

#include <array>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "service/evaluation_commands.hpp"
#include "service/json_writer.hpp"
#include "service/saved_state_commands.hpp"
#include "service/settings_wire.hpp"
#include "service/stored_workspace.hpp"
#include "shell/command.hpp"
#include "shell/constants_catalog.hpp"
#include "shell/dock_policy.hpp"
#include "shell/links.hpp"
#include "shell/platform_capabilities.hpp"
#include "shell/tray_menu.hpp"
#include "shell/widget_shortcut.hpp"
#include "shell/window_colour.hpp"
#include "shell/window_layer.hpp"
#include "tallora-core/constants.hpp"

namespace tallora::shell {

namespace {

using context::MAIN;
using context::SETTINGS;
using context::WIDGET;
using service::Arguments;

using MaybeError = std::optional<std::string>;

CommandResult from_outcome(const MaybeError& error) {
  return error ? CommandResult::failure_message(*error) : CommandResult::null();
}

std::string with_cause(std::string_view sentence, std::string_view cause) {
  std::string text(sentence);
  text.append(cause);
  return text;
}

/// Binds a handler to the arguments its decoder read. Handlers take the services, the decoded
/// arguments and the calling window's label.
template <auto Decode, auto Handle>
BoundCommand bind(const Arguments& args, const std::string& window) {
  return [decoded = Decode(args), window](Services& services) { return Handle(services, decoded, window); };
}

// ---- decoders ----

struct NoArguments {};
NoArguments no_arguments(const Arguments&) { return {}; }

// A save that may be the first of a file the load found nothing usable in.
template <class Record>
struct Save {
  Record record;
  service::SaveWhen when;
};
service::SaveWhen read_when(const Arguments& args) {
  return args.optional<bool>("ifAbsent").value_or(false) ? service::SaveWhen::nothing_saved : service::SaveWhen::always;
}
Save<service::StoredPreferences> read_preferences(const Arguments& args) {
  auto record = args.get<service::StoredPreferences>("preferences");
  return {std::move(record), read_when(args)};
}
Save<service::StoredWorkspace> read_workspace(const Arguments& args) {
  auto record = args.get<service::StoredWorkspace>("workspace");
  return {std::move(record), read_when(args)};
}
std::string read_identifier(const Arguments& args) { return args.get<std::string>("identifier"); }
std::optional<std::string> read_category(const Arguments& args) { return args.optional<std::string>("category"); }
std::string read_colour(const Arguments& args) { return args.get<std::string>("color"); }
std::string read_url(const Arguments& args) { return args.get<std::string>("url"); }
std::string read_event(const Arguments& args) { return args.get<std::string>("event"); }

struct ShortcutRequest {
  std::string shortcut;
  bool enabled = false;
};
ShortcutRequest read_shortcut(const Arguments& args) {
  ShortcutRequest request;
  request.shortcut = args.get<std::string>("shortcut");
  request.enabled = args.get<bool>("enabled");
  return request;
}

struct Unlisten {
  std::string event;
  std::uint32_t id = 0;
};
Unlisten read_unlisten(const Arguments& args) {
  Unlisten request;
  request.event = args.get<std::string>("event");
  request.id = args.get<std::uint32_t>("eventId");
  return request;
}

// ---- evaluation (worker) ----

CommandResult evaluate_expression(Services& s, const service::ExpressionRequest& request, const std::string&) {
  return service::evaluate_expression(s.state, request);
}

CommandResult evaluate_document_lines(Services& s, const service::DocumentRequest& request, const std::string&) {
  return service::evaluate_document_lines(s.state, request);
}

CommandResult clear_result_context(Services& s, const NoArguments&, const std::string&) {
  return service::clear_result_context(s.state);
}

// ---- saved state ----

// Events of the saved-state commands go to every page.
class PageEvents final : public service::EventSink {
public:
  explicit PageEvents(WindowPlatform& platform) : platform_(platform) {}
  void emit(std::string_view event, std::string_view payload, std::optional<std::string_view> target) override {
    if (auto failed = platform_.emit(target, event, payload)) throw std::runtime_error(*failed);
  }

private:
  WindowPlatform& platform_;
};

CommandResult load_preferences(Services& s, const NoArguments&, const std::string&) {
  return service::load_preferences(s.saved);
}

CommandResult save_preferences(Services& s, const Save<service::StoredPreferences>& save, const std::string&) {
  PageEvents events(s.desktop.platform);
  return service::save_preferences(s.saved, save.record, events, save.when);
}

CommandResult load_workspace(Services& s, const NoArguments&, const std::string&) {
  return service::load_workspace(s.saved);
}

CommandResult save_workspace(Services& s, const Save<service::StoredWorkspace>& save, const std::string&) {
  return service::save_workspace(s.saved, save.record, save.when);
}

// ---- constants ----

CommandResult list_scientific_constants(Services&, const NoArguments&, const std::string&) {
  return CommandResult::success(constants_catalog_json());
}

CommandResult insert_scientific_constant(Services& s, const std::string& identifier, const std::string&) {
  if (scientific_constant(identifier) == nullptr) {
    return CommandResult::failure_message("That scientific constant is not in this catalog.");
  }
  if (auto error = s.desktop.platform.emit(context::MAIN_WINDOW, "insert-line-constant", json_string(identifier))) {
    return CommandResult::failure_message(with_cause("Tallora could not send the constant to Line mode: ", *error));
  }
  return CommandResult::null();
}

CommandResult platform_capabilities_command(Services&, const NoArguments&, const std::string&) {
  return CommandResult::success(to_json(platform_capabilities()));
}

// ---- windows ----

CommandResult frontend_ready(Services& s, const NoArguments&, const std::string&) {
  windows::frontend_ready(s.desktop);
  return CommandResult::null();
}

CommandResult show_main_window(Services& s, const NoArguments&, const std::string&) {
  return from_outcome(windows::show(s.desktop, context::MAIN_WINDOW));
}

CommandResult show_settings_window(Services& s, const std::optional<std::string>& category, const std::string&) {
  if (category) {
    // A poisoned lock leaves the pending value as it was.
    s.state.pending_settings_category.with([&](std::optional<std::string>& pending) { pending = *category; });
    (void)s.desktop.platform.emit(context::SETTINGS_WINDOW, "settings-category", json_string(*category));
  }
  return from_outcome(windows::show(s.desktop, context::SETTINGS_WINDOW));
}

CommandResult take_settings_category(Services& s, const NoArguments&, const std::string&) {
  std::optional<std::string> category;
  s.state.pending_settings_category.with_even_if_poisoned(
      [&](std::optional<std::string>& pending) { category = std::exchange(pending, std::nullopt); });
  return category ? CommandResult::success(json_string(*category)) : CommandResult::null();
}

CommandResult show_widget(Services& s, const NoArguments&, const std::string&) {
  return from_outcome(windows::show(s.desktop, context::WIDGET_WINDOW));
}

CommandResult hide_widget(Services& s, const NoArguments&, const std::string&) {
  return from_outcome(windows::hide(s.desktop, context::WIDGET_WINDOW));
}

CommandResult center_widget(Services& s, const NoArguments&, const std::string&) {
  return from_outcome(windows::center_widget(s.desktop));
}

CommandResult warm_widget(Services& s, const NoArguments&, const std::string&) {
  return from_outcome(windows::prepare_widget(s.desktop));
}

CommandResult set_window_background(Services& s, const std::string& text, const std::string& window) {
  WindowPlatform& platform = s.desktop.platform;
  if (!platform.has_web_view(window)) return CommandResult::failure_message("current webview is not a WebviewWindow");
  const auto colour = parse_hex_colour(text);
  if (!colour) return CommandResult::failure_message("`" + text + "` is not a #rrggbb colour.");
  if (!platform.set_window_background(window, *colour) || !platform.set_web_view_background(window, *colour)) {
    return CommandResult::failure_message("Tallora could not repaint its window.");
  }
  return CommandResult::null();
}

CommandResult apply_dock_policy(Services& s, const NoArguments&, const std::string&) {
  windows::apply_dock_policy(s.desktop);
  return CommandResult::null();
}

CommandResult sync_tray_menu(Services& s, const NoArguments&, const std::string&) {
  windows::sync_tray_menu(s.desktop);
  return CommandResult::null();
}

// ---- shortcut ----

CommandResult widget_shortcut_status(Services& s, const NoArguments&, const std::string&) {
  return CommandResult::success(to_json(shortcuts::status(s.desktop)));
}

CommandResult apply_widget_shortcut(Services& s, const ShortcutRequest& request, const std::string&) {
  auto outcome = shortcuts::apply_widget_shortcut(s.desktop, request.shortcut, request.enabled);
  if (const auto* status = std::get_if<ShortcutStatus>(&outcome)) {
    // The shortcut was stored here, not by a page: every page hears of it, so that none of
    // them writes its older record back over it with its next save.
    if (const auto stored = service::load_stored_preferences(s.saved)) {
      try {
        PageEvents(s.desktop.platform).emit("preferences-changed", service::compact_json(*stored), std::nullopt);
      } catch (const std::exception&) {
        // A page that missed the event reads the file on its next load.
      }
    }
    return CommandResult::success(to_json(*status));
  }
  return CommandResult::failure(to_json(std::get<ShortcutCommandError>(outcome)));
}

// ---- launcher ----

CommandResult launcher_answer(const LauncherResult& result) {
  if (const auto* error = std::get_if<LauncherError>(&result)) return CommandResult::failure_message(error->message);
  return CommandResult::success(service::compact_text(launcher_status_json(std::get<LauncherStatus>(result))));
}

CommandResult cli_status(Services& s, const NoArguments&, const std::string&) {
  return launcher_answer(launcher::status(s.launcher_places()));
}

CommandResult install_cli(Services& s, const NoArguments&, const std::string&) {
  return launcher_answer(launcher::install(s.launcher_places()));
}

CommandResult uninstall_cli(Services& s, const NoArguments&, const std::string&) {
  return launcher_answer(launcher::uninstall(s.launcher_places()));
}

// ---- links ----

CommandResult open_external(Services& s, const std::string& url, const std::string&) {
  if (!is_allowed_link(url)) return CommandResult::failure_message("Tallora only opens Marrowgate and credit links.");
  if (auto error = s.desktop.links.open(url)) {
    return CommandResult::failure_message(with_cause("Tallora could not open the browser: ", *error));
  }
  return CommandResult::null();
}

// ---- the shell's own commands ----

std::string version_text(const context::SemanticVersion& version) {
  std::string text =
      std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.patch);
  if (!version.pre_release.empty()) text += "-" + version.pre_release;
  if (!version.build.empty()) text += "+" + version.build;
  return text;
}

CommandResult app_version(Services& s, const NoArguments&, const std::string&) {
  return CommandResult::success(json_string(version_text(s.context.package.version)));
}

CommandResult listen(Services& s, const std::string&, const std::string&) {
  return CommandResult::success(std::to_string(s.next_listener.fetch_add(1)));
}

CommandResult unlisten(Services&, const Unlisten&, const std::string&) { return CommandResult::null(); }

CommandResult enable_autostart(Services& s, const NoArguments&, const std::string&) {
  return from_outcome(s.desktop.autostart.enable());
}

CommandResult disable_autostart(Services& s, const NoArguments&, const std::string&) {
  return from_outcome(s.desktop.autostart.disable());
}

CommandResult autostart_enabled(Services& s, const NoArguments&, const std::string&) {
  const auto enabled = s.desktop.autostart.is_enabled();
  if (const auto* error = std::get_if<std::string>(&enabled)) return CommandResult::failure_message(*error);
  return CommandResult::success(std::get<bool>(enabled) ? "true" : "false");
}

CommandResult close_window(Services& s, const NoArguments&, const std::string& window) {
  return from_outcome(windows::close(s.desktop, window));
}

CommandResult start_dragging(Services& s, const NoArguments&, const std::string& window) {
  return from_outcome(windows::start_dragging(s.desktop, window));
}

constexpr auto main_loop = RunsOn::main_loop;
constexpr auto worker = RunsOn::worker;
constexpr auto saves = RunsOn::save_queue;

// clang-format off
constexpr std::array<CommandSpec, 35> COMMANDS = {{
    // name                           windows                     runs on    decoder and handler
    {"evaluate_expression",           MAIN | SETTINGS | WIDGET,   worker,    bind<service::read_expression_request, evaluate_expression>, Rejection::error_record},
    {"evaluate_document_lines",       MAIN | SETTINGS,            worker,    bind<service::read_document_request, evaluate_document_lines>},
    {"clear_result_context",          MAIN | SETTINGS,            main_loop, bind<no_arguments, clear_result_context>},
    {"load_preferences",              MAIN | SETTINGS | WIDGET,   main_loop, bind<no_arguments, load_preferences>},
    {"save_preferences",              MAIN | SETTINGS,            main_loop, bind<read_preferences, save_preferences>},
    {"load_workspace",                MAIN | WIDGET,              saves,     bind<no_arguments, load_workspace>},
    {"save_workspace",                MAIN | SETTINGS,            saves,     bind<read_workspace, save_workspace>},
    {"list_scientific_constants",     MAIN | SETTINGS,            main_loop, bind<no_arguments, list_scientific_constants>},
    {"insert_scientific_constant",    MAIN | SETTINGS,            main_loop, bind<read_identifier, insert_scientific_constant>},
    {"platform_capabilities",         MAIN | SETTINGS,            main_loop, bind<no_arguments, platform_capabilities_command>},
    {"frontend_ready",                MAIN,                       main_loop, bind<no_arguments, frontend_ready>},
    {"show_main_window",              WIDGET,                     main_loop, bind<no_arguments, show_main_window>},
    {"show_settings_window",          MAIN,                       main_loop, bind<read_category, show_settings_window>},
    {"take_settings_category",        SETTINGS,                   main_loop, bind<no_arguments, take_settings_category>},
    {"show_widget",                   MAIN | SETTINGS,            main_loop, bind<no_arguments, show_widget>},
    {"hide_widget",                   WIDGET,                     main_loop, bind<no_arguments, hide_widget>},
    {"center_widget",                 MAIN | SETTINGS,            main_loop, bind<no_arguments, center_widget>},
    {"warm_widget",                   MAIN,                       main_loop, bind<no_arguments, warm_widget>},
    {"set_window_background",         MAIN | SETTINGS,            main_loop, bind<read_colour, set_window_background>},
    {"apply_dock_policy",             MAIN | SETTINGS,            main_loop, bind<no_arguments, apply_dock_policy>},
    {"sync_tray_menu",                MAIN | SETTINGS,            main_loop, bind<no_arguments, sync_tray_menu>},
    {"widget_shortcut_status",        MAIN,                       main_loop, bind<no_arguments, widget_shortcut_status>},
    {"apply_widget_shortcut",         MAIN | SETTINGS,            main_loop, bind<read_shortcut, apply_widget_shortcut>},
    {"cli_status",                    MAIN | SETTINGS,            main_loop, bind<no_arguments, cli_status>},
    {"install_cli",                   MAIN | SETTINGS,            main_loop, bind<no_arguments, install_cli>},
    {"uninstall_cli",                 MAIN | SETTINGS,            main_loop, bind<no_arguments, uninstall_cli>},
    {"open_external",                 MAIN | SETTINGS,            main_loop, bind<read_url, open_external>},
    {"plugin:app|version",            MAIN | SETTINGS | WIDGET,   main_loop, bind<no_arguments, app_version>},
    {"plugin:event|listen",           MAIN | SETTINGS | WIDGET,   main_loop, bind<read_event, listen>},
    {"plugin:event|unlisten",         MAIN | SETTINGS | WIDGET,   main_loop, bind<read_unlisten, unlisten>},
    {"plugin:autostart|enable",       MAIN | SETTINGS,            main_loop, bind<no_arguments, enable_autostart>},
    {"plugin:autostart|disable",      MAIN | SETTINGS,            main_loop, bind<no_arguments, disable_autostart>},
    {"plugin:autostart|is_enabled",   MAIN | SETTINGS,            main_loop, bind<no_arguments, autostart_enabled>},
    {"plugin:window|start_dragging",  WIDGET,                     main_loop, bind<no_arguments, start_dragging>},
    {"plugin:window|close",           SETTINGS,                   main_loop, bind<no_arguments, close_window>},
}};
// clang-format on

}  // namespace

std::span<const CommandSpec> command_table() { return COMMANDS; }

const CommandSpec* find_command(std::string_view name, std::span<const CommandSpec> table) {
  for (const CommandSpec& command : table) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

std::uint8_t granted_windows(std::string_view name) {
  const CommandSpec* command = find_command(name);
  return command != nullptr ? command->windows : std::uint8_t{context::NO_WINDOW};
}

context::PermissionTable permission_table() { return context::PermissionTable(granted_windows); }

std::vector<std::string> argument_keys(const CommandSpec& command) {
  std::vector<std::string> keys;
  (void)command.read(Arguments::probe(keys), {});
  return keys;
}

std::string command_table_json() {
  nlohmann::ordered_json table = nlohmann::ordered_json::object();
  for (const CommandSpec& command : COMMANDS) {
    nlohmann::ordered_json windows = nlohmann::ordered_json::array();
    for (const std::string_view label : context::WINDOW_LABELS) {
      if ((command.windows & context::window_bit(label)) != 0) windows.push_back(label);
    }
    table[std::string(command.name)] = {{"windows", std::move(windows)}, {"arguments", argument_keys(command)}};
  }
  return table.dump(2);
}

}  // namespace tallora::shell
