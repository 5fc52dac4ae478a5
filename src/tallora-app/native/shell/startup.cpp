#include "shell/startup.hpp"

#include <algorithm>
#include <memory>

#include "shell/desktop_app.hpp"
#include "shell/dock_policy.hpp"
#include "shell/window_layer.hpp"

namespace tallora::shell::startup {

namespace {

bool asks_minimized(std::span<const std::string> arguments) {
  return std::ranges::find(arguments, minimized_argument) != arguments.end();
}

}  // namespace

std::optional<std::string> setup(DesktopApp& app, std::span<const std::string> arguments) {
  if (!app.shortcut_runtime) {
    app.shortcut_runtime = std::make_unique<shortcuts::ShortcutRuntime>();
  }
  if (auto error = app.hotkeys.enable()) {
    return error;
  }
  if (auto error = app.autostart.configure({std::string(minimized_argument)})) {
    return error;
  }

  if (!app.window_icon) {
    return "no window icon";
  }
  const auto stored = app.preferences.load();
  TrayIconSpec tray{std::string(tray_icon_id), std::string(tray_tooltip), *app.window_icon,
                    stored
                        ? windows::tray_menu_entries(stored->autostart, stored->close_to_tray, stored->hide_dock_icon)
                        : windows::tray_menu_entries(false, false, false)};
  if (auto error = app.tray.create_tray(tray)) {
    return error;
  }

  if (!app.reveal) {
    app.reveal = std::make_unique<windows::RevealFlag>();
  }
  const bool minimized = asks_minimized(arguments);
  windows::apply_dock_policy(app);
  if (!minimized) {
    if (auto error = windows::ensure(app, context::MAIN_WINDOW)) {
      return error;
    }
    windows::install(app, std::string(context::MAIN_WINDOW));
  } else {
    // Nothing reveals the main window by itself after a login start: a page that the platform
    // prepares ahead must not show when it has booted.
    (void)windows::claim_reveal(app);
  }

  shortcuts::register_stored_shortcut(app);

  const auto again = app.preferences.load();
  if (!again || again->widget_enabled) {
    windows::schedule_widget_warmup(app);
  }
  return std::nullopt;
}

void on_second_instance(DesktopApp& app, std::span<const std::string> arguments) {
  if (asks_minimized(arguments)) {
    return;
  }
  (void)app.platform.post_to_main([&app] { (void)windows::show(app, context::MAIN_WINDOW); });
}

void on_run_event(DesktopApp& app, RunEvent event) {
  if (event == RunEvent::reopen) {
    (void)windows::show(app, context::MAIN_WINDOW);
  }
}

}  // namespace tallora::shell::startup
