#include "desktop/gtk_desktop.hpp"

#include "shell/dock_policy.hpp"
#include "shell/tray_menu.hpp"
#include "shell/widget_shortcut.hpp"
#include "shell/window_layer.hpp"

namespace tallora::desktop::gtk {

namespace {

std::array<std::uint8_t, 4> bytes_of(context::Rgba colour) { return {colour.red, colour.green, colour.blue, colour.alpha}; }

shell::Outcome missing(std::string_view label) { return "Tallora has no " + std::string(label) + " window."; }

}  // namespace

shell::Outcome GtkDesktop::show_window(std::string_view label) { return windows::show(services_.app, label); }

shell::Outcome GtkDesktop::hide_window(std::string_view label) { return windows::hide(services_.app, label); }

shell::Outcome GtkDesktop::prepare_widget() { return windows::prepare_widget(services_.app); }

void GtkDesktop::frontend_ready() { windows::frontend_ready(services_.app); }

shell::Outcome GtkDesktop::center_widget() { return windows::center_widget(services_.app); }

bool GtkDesktop::is_webview_window(std::string_view label) { return services_.app.platform.window_exists(label); }

shell::Outcome GtkDesktop::set_window_background(std::string_view label, context::Rgba colour) {
  if (!services_.windows.set_window_background(label, bytes_of(colour))) {
    return missing(label);
  }
  return std::nullopt;
}

shell::Outcome GtkDesktop::set_webview_background(std::string_view label, context::Rgba colour) {
  if (!services_.windows.set_web_view_background(label, bytes_of(colour))) {
    return missing(label);
  }
  return std::nullopt;
}

shell::Outcome GtkDesktop::close_window(std::string_view label) {
  if (!services_.windows.close_window(label)) {
    return missing(label);
  }
  return std::nullopt;
}

shell::Outcome GtkDesktop::start_dragging(std::string_view label) {
  if (!services_.windows.start_dragging(label)) {
    return "Tallora could not move its window.";
  }
  return std::nullopt;
}

void GtkDesktop::apply_dock_policy() { windows::apply_dock_policy(services_.app); }

void GtkDesktop::sync_tray_menu() { windows::sync_tray_menu(services_.app); }

shell::ShortcutStatus GtkDesktop::widget_shortcut_status() { return shortcuts::status(services_.app); }

shell::ShortcutOutcome GtkDesktop::apply_widget_shortcut(std::string_view shortcut, bool enabled) {
  return shortcuts::apply_widget_shortcut(services_.app, shortcut, enabled);
}

shell::Outcome GtkDesktop::set_autostart(bool enabled) {
  return enabled ? services_.login_item.enable() : services_.login_item.disable();
}

std::variant<bool, std::string> GtkDesktop::autostart_enabled() { return services_.login_item.is_enabled(); }

shell::Outcome GtkDesktop::open_url(std::string_view url) { return services_.open_url(std::string(url)); }

shell::Outcome GtkDesktop::emit_to(std::string_view label, std::string_view event, std::string_view payload) {
  return services_.app.platform.emit(label, event, payload);
}

shell::Outcome GtkDesktop::emit_all(std::string_view event, std::string_view payload) {
  return services_.app.platform.emit(std::nullopt, event, payload);
}

}  // namespace tallora::desktop::gtk
