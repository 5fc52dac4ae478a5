#include "shell/tray_menu.hpp"

#include <array>

#include <nlohmann/json.hpp>

#include "service/json_writer.hpp"
#include "shell/desktop_app.hpp"
#include "shell/window_layer.hpp"

namespace tallora::shell::windows {

std::vector<TrayEntry> tray_menu_entries(bool autostart, bool close_to_tray, bool hide_dock_icon) {
  using enum TrayEntryKind;
  return {
      {item, "show-main", "Open Tallora", false},
      {item, "show-settings", "Settings\u2026", false},
      {item, "show-widget", "Show widget", false},
      {separator, "", "", false},
      {check, "autostart", "Launch on startup", autostart},
      {check, "close-to-tray", "Keep running in the tray", close_to_tray},
      {check, "hide-dock-icon", "Hide from Dock", hide_dock_icon},
      {separator, "", "", false},
      {item, "quit", "Quit Tallora", false},
  };
}

void handle_tray_menu(DesktopApp& app, std::string_view id) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> shows{{
      {"show-main", context::MAIN_WINDOW},
      {"show-settings", context::SETTINGS_WINDOW},
      {"show-widget", context::WIDGET_WINDOW},
  }};
  static constexpr std::array<std::string_view, 3> toggles{"autostart", "close-to-tray", "hide-dock-icon"};

  if (id == "quit") {
    app.platform.exit_loop(0);
    return;
  }
  for (const auto& [entry, label] : shows) {
    if (id == entry) {
      (void)show(app, label);
      return;
    }
  }
  for (const auto toggle : toggles) {
    if (id == toggle) {
      (void)app.platform.emit(std::nullopt, tray_toggled_event, service::compact_text(nlohmann::json(toggle)));
      return;
    }
  }
}

void sync_tray_menu(DesktopApp& app) {
  if (!app.tray.has_tray(tray_icon_id)) {
    return;
  }
  const auto stored = app.preferences.load();
  const auto menu = stored ? tray_menu_entries(stored->autostart, stored->close_to_tray, stored->hide_dock_icon)
                           : tray_menu_entries(false, false, false);
  (void)app.tray.set_tray_menu(tray_icon_id, menu);
}

}  // namespace tallora::shell::windows
