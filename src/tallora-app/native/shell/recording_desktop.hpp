// A desktop without a screen: remembers windows and settings, and writes every effect as a line.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "shell/desktop.hpp"

namespace tallora::shell {

/// The check marks of the tray menu.
struct TrayChecks {
  bool autostart = false;
  bool close_to_tray = false;
  bool hide_dock_icon = false;

  friend bool operator==(const TrayChecks&, const TrayChecks&) = default;
};

}  // namespace tallora::shell

namespace tallora::shell {

/// The stand-in for the GTK desktop, used by tests and the headless host. Every effect and every
/// event becomes one compact JSON line handed to the sink: {"effect":"show","window":"main"},
/// {"event":"settings-category","window":"settings","payload":"widget"}; an event to every
/// window names the window "*". A failed operation writes no line. Thread-safe.
class RecordingDesktop final : public Desktop {
public:
  using Sink = std::function<void(const std::string& line)>;
  /// The tray's three check marks as stored, or none when nothing can be read.
  using TrayPreferences = std::function<std::optional<TrayChecks>()>;

  explicit RecordingDesktop(Sink sink, TrayPreferences tray_preferences = {});

  /// From now on the operation fails with this text. Operations are named as their effects:
  /// "show", "hide", "prepare_widget", "center", "window_background", "webview_background",
  /// "close", "start_dragging", "tray_menu", "autostart", "open_external", "emit",
  /// "apply_widget_shortcut" (rejected as a system failure).
  void fail(const std::string& operation, std::string text);

  bool exists(std::string_view label) const;
  bool is_visible(std::string_view label) const;
  TrayChecks tray_checks() const;

  Outcome show_window(std::string_view label) override;
  Outcome hide_window(std::string_view label) override;
  Outcome prepare_widget() override;
  void frontend_ready() override;
  Outcome center_widget() override;
  bool is_webview_window(std::string_view label) override;
  Outcome set_window_background(std::string_view label, context::Rgba colour) override;
  Outcome set_webview_background(std::string_view label, context::Rgba colour) override;
  Outcome close_window(std::string_view label) override;
  Outcome start_dragging(std::string_view label) override;
  void apply_dock_policy() override;
  void sync_tray_menu() override;
  ShortcutStatus widget_shortcut_status() override;
  ShortcutOutcome apply_widget_shortcut(std::string_view shortcut, bool enabled) override;
  Outcome set_autostart(bool enabled) override;
  std::variant<bool, std::string> autostart_enabled() override;
  Outcome open_url(std::string_view url) override;
  Outcome emit_to(std::string_view label, std::string_view event, std::string_view payload) override;
  Outcome emit_all(std::string_view event, std::string_view payload) override;

private:
  Outcome failure(const std::string& operation) const;
  void write(const std::string& line) const;
  Outcome emit(std::string_view label, std::string_view event, std::string_view payload);
  Outcome ensure(std::string_view label);

  Sink sink_;
  TrayPreferences tray_preferences_;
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
