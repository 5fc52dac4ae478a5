// Which window may call which command: grants by exact window label, fixed at build time.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace tallora::context {

/// A set of windows of the window table, one bit per label.
enum WindowSet : std::uint8_t {
  NO_WINDOW = 0,
  MAIN = 1,
  SETTINGS = 2,
  WIDGET = 4,
};

/// One command and the windows allowed to call it.
struct CommandGrant {
  std::string_view command;
  std::uint8_t windows;
};

// clang-format off
/// The application commands and the shell commands the pages use. A name that is not here is
/// granted to no window; there are no wildcards, deny entries or scopes.
inline constexpr std::array<CommandGrant, 35> COMMAND_GRANTS = {{
    //  command                          windows
    {"apply_dock_policy",                MAIN | SETTINGS},
    {"apply_widget_shortcut",            MAIN | SETTINGS},
    {"center_widget",                    MAIN | SETTINGS},
    {"clear_result_context",             MAIN | SETTINGS},
    {"cli_status",                       MAIN | SETTINGS},
    {"evaluate_document_lines",          MAIN | SETTINGS},
    {"evaluate_expression",              MAIN | SETTINGS | WIDGET},
    {"frontend_ready",                   MAIN},
    {"hide_widget",                      WIDGET},
    {"insert_scientific_constant",       MAIN | SETTINGS},
    {"install_cli",                      MAIN | SETTINGS},
    {"list_scientific_constants",        MAIN | SETTINGS},
    {"load_preferences",                 MAIN | SETTINGS | WIDGET},
    {"load_workspace",                   MAIN | WIDGET},
    {"open_external",                    MAIN | SETTINGS},
    {"platform_capabilities",            MAIN | SETTINGS},
    {"save_preferences",                 MAIN | SETTINGS},
    {"save_workspace",                   MAIN | SETTINGS},
    {"set_window_background",            MAIN | SETTINGS},
    {"show_main_window",                 WIDGET},
    {"show_settings_window",             MAIN},
    {"show_widget",                      MAIN | SETTINGS},
    {"sync_tray_menu",                   MAIN | SETTINGS},
    {"take_settings_category",           SETTINGS},
    {"uninstall_cli",                    MAIN | SETTINGS},
    {"warm_widget",                      MAIN},
    {"widget_shortcut_status",           MAIN},
    {"plugin:app|version",               MAIN | SETTINGS | WIDGET},
    {"plugin:event|listen",              MAIN | SETTINGS | WIDGET},
    {"plugin:event|unlisten",            MAIN | SETTINGS | WIDGET},
    {"plugin:autostart|enable",          MAIN | SETTINGS},
    {"plugin:autostart|disable",         MAIN | SETTINGS},
    {"plugin:autostart|is_enabled",      MAIN | SETTINGS},
    {"plugin:window|start_dragging",     WIDGET},
    {"plugin:window|close",              SETTINGS},
}};
// clang-format on

/// The window set of one label: exact, case-sensitive; an unknown label is NO_WINDOW.
constexpr std::uint8_t window_bit(std::string_view label) {
  if (label == "main") return MAIN;
  if (label == "settings") return SETTINGS;
  if (label == "widget") return WIDGET;
  return NO_WINDOW;
}

/// The grants of the application context. Immutable; read from any thread without locks.
class PermissionTable {
public:
  constexpr explicit PermissionTable(std::span<const CommandGrant> grants) : grants_(grants) {}

  /// Whether the window with this label may call the command with this name. Names and
  /// labels match exactly. Whether the page comes from the application's own origin is the
  /// caller's question.
  constexpr bool allows(std::string_view window, std::string_view command) const {
    const std::uint8_t bit = window_bit(window);
    if (bit == NO_WINDOW) return false;
    for (const CommandGrant& grant : grants_) {
      if (grant.command == command) return (grant.windows & bit) != 0;
    }
    return false;
  }

  constexpr std::span<const CommandGrant> grants() const { return grants_; }

private:
  std::span<const CommandGrant> grants_;
};

}  // namespace tallora::context
