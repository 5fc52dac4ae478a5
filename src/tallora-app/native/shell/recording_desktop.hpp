// A desktop without a screen: remembers windows and settings, and writes every effect as a line.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "shell/desktop.hpp"

namespace tallora::shell {

/// The stand-in for the GTK desktop, used by tests and the headless host. Every effect and every
/// event becomes one compact JSON line handed to the sink: {"effect":"show","window":"main"},
/// {"event":"settings-category","window":"settings","payload":"widget"}; an event to every
/// window names the window "*". A failed operation writes no line. Thread-safe.
class RecordingDesktop final : public Desktop {
public:
  using Sink = std::function<void(const std::string& line)>;

  explicit RecordingDesktop(Sink sink);

  /// From now on the operation fails with this text. Operations are named as their effects:
  /// "show", "hide", "prepare_widget", "center", "window_background", "webview_background",
  /// "close", "start_dragging", "tray_menu", "autostart", "open_external", "emit",
  /// "apply_widget_shortcut" (rejected as a system failure).
  void fail(const std::string& operation, std::string text);

  bool is_visible(std::string_view label) const;
  TrayChecks tray_checks() const;

  Outcome show_window(std::string_view label) override;
  Outcome hide_window(std::string_view label) override;
  Outcome prepare_widget() override;
  bool claim_reveal() override;
  bool window_exists(std::string_view label) override;
  Outcome center_window(std::string_view label) override;
  bool is_webview_window(std::string_view label) override;
  Outcome set_window_background(std::string_view label, Rgba colour) override;
  Outcome set_webview_background(std::string_view label, Rgba colour) override;
  Outcome close_window(std::string_view label) override;
  Outcome start_dragging(std::string_view label) override;
  void apply_dock_policy() override;
  Outcome set_tray_menu(const TrayChecks& checks) override;
  ShortcutStatus widget_shortcut_status() override;
  ShortcutOutcome apply_widget_shortcut(std::string_view shortcut, bool enabled) override;
  Outcome set_autostart(bool enabled) override;
  bool autostart_enabled() override;
  Outcome open_url(std::string_view url) override;
  Outcome emit_to(std::string_view label, std::string_view event, std::string_view payload) override;
  Outcome emit_all(std::string_view event, std::string_view payload) override;

private:
  Outcome failure(const std::string& operation) const;
  void write(const std::string& line) const;
  Outcome emit(std::string_view label, std::string_view event, std::string_view payload);
  Outcome ensure(std::string_view label);

  Sink sink_;
  mutable std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> failures_;
  std::set<std::string, std::less<>> existing_;
  std::set<std::string, std::less<>> visible_;
  bool reveal_claimed_ = false;
  TrayChecks tray_;
  bool autostart_ = false;
  ShortcutStatus shortcut_{"CmdOrCtrl+Shift+Space", true, true, std::nullopt};
};

}  // namespace tallora::shell
