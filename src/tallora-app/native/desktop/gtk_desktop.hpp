// The shell's desktop interface over the window layer and the GTK primitives.
#pragma once

#include "desktop/application.hpp"
#include "shell/desktop.hpp"

namespace tallora::desktop::gtk {

/// What the dispatcher and the shell's own commands ask of the desktop. Called on the main
/// thread (the bridge delivers commands there); the emit operations from any thread.
class GtkDesktop final : public shell::Desktop {
public:
  explicit GtkDesktop(DesktopServices& services) : services_(services) {}

  shell::Outcome show_window(std::string_view label) override;
  shell::Outcome hide_window(std::string_view label) override;
  shell::Outcome prepare_widget() override;
  void frontend_ready() override;
  shell::Outcome center_widget() override;
  bool is_webview_window(std::string_view label) override;
  shell::Outcome set_window_background(std::string_view label, context::Rgba colour) override;
  shell::Outcome set_webview_background(std::string_view label, context::Rgba colour) override;
  shell::Outcome close_window(std::string_view label) override;
  shell::Outcome start_dragging(std::string_view label) override;
  void apply_dock_policy() override;
  void sync_tray_menu() override;
  shell::ShortcutStatus widget_shortcut_status() override;
  shell::ShortcutOutcome apply_widget_shortcut(std::string_view shortcut, bool enabled) override;
  shell::Outcome set_autostart(bool enabled) override;
  std::variant<bool, std::string> autostart_enabled() override;
  shell::Outcome open_url(std::string_view url) override;
  shell::Outcome emit_to(std::string_view label, std::string_view event, std::string_view payload) override;
  shell::Outcome emit_all(std::string_view event, std::string_view payload) override;

private:
  DesktopServices& services_;
};

}  // namespace tallora::desktop::gtk
