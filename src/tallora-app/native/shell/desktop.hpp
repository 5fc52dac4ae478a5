// Everything the shell asks of the desktop: windows, tray, shortcut, login item, links, events.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "context/window_spec.hpp"
#include "shell/shortcut_status.hpp"

namespace tallora::shell {

/// Empty on success, else the failure's own text.
using Outcome = std::optional<std::string>;

/// The check marks of the tray menu.
struct TrayChecks {
  bool autostart = false;
  bool close_to_tray = false;
  bool hide_dock_icon = false;

  friend bool operator==(const TrayChecks&, const TrayChecks&) = default;
};

/// A `ShortcutStatus` on success, else the rejection.
using ShortcutOutcome = std::variant<ShortcutStatus, ShortcutCommandError>;

/// The one seam between the shell and the desktop toolkit. The GTK layer implements it for the
/// application; a recording stand-in implements it for tests and the headless host. Windows are
/// named by the labels of the window table. Called on the thread that delivers commands, except
/// the two emit operations, which may be called from any thread.
class Desktop {
public:
  virtual ~Desktop() = default;

  /// Claims the reveal, makes the window from its row if needed, sets the activation policy,
  /// shows, unminimizes and focuses it. Fails with the window layer's message.
  virtual Outcome show_window(std::string_view label) = 0;
  /// Claims the reveal, hides an existing window (makes none), applies the dock policy.
  virtual Outcome hide_window(std::string_view label) = 0;
  /// Makes the widget if needed and centres it, without showing it.
  virtual Outcome prepare_widget() = 0;
  /// True for the first caller only: the one automatic reveal of the main window.
  virtual bool claim_reveal() = 0;
  virtual bool window_exists(std::string_view label) = 0;
  /// Centres an existing window on its screen; fails with the toolkit's own text.
  virtual Outcome center_window(std::string_view label) = 0;
  /// Whether the label names a window that holds exactly one web view under the same label.
  virtual bool is_webview_window(std::string_view label) = 0;
  virtual Outcome set_window_background(std::string_view label, Rgba colour) = 0;
  virtual Outcome set_webview_background(std::string_view label, Rgba colour) = 0;
  virtual Outcome close_window(std::string_view label) = 0;
  /// Starts a window drag with the pointer that is pressed in the window.
  virtual Outcome start_dragging(std::string_view label) = 0;
  /// Regular or accessory from the stored preferences and window visibility; never fails.
  virtual void apply_dock_policy() = 0;

  /// Replaces the tray icon's menu; does nothing when there is no tray icon.
  virtual Outcome set_tray_menu(const TrayChecks& checks) = 0;

  virtual ShortcutStatus widget_shortcut_status() = 0;
  virtual ShortcutOutcome apply_widget_shortcut(std::string_view shortcut, bool enabled) = 0;

  /// Writes or removes the login item that starts the program minimized.
  virtual Outcome set_autostart(bool enabled) = 0;
  virtual bool autostart_enabled() = 0;

  /// Hands an address, unchanged, to the desktop's default handler.
  virtual Outcome open_url(std::string_view url) = 0;

  /// Sends an event to the page of one window; `payload` is JSON text.
  virtual Outcome emit_to(std::string_view label, std::string_view event, std::string_view payload) = 0;
  /// Sends an event to every window's page.
  virtual Outcome emit_all(std::string_view event, std::string_view payload) = 0;
};

}  // namespace tallora::shell
