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
  /// The main page has booted: reveals the main window unless the reveal was claimed before.
  virtual void frontend_ready() = 0;
  /// Centres the widget on its screen when it exists (fails with the toolkit's own text);
  /// makes no window.
  virtual Outcome center_widget() = 0;
  /// Whether the label names a window that holds exactly one web view under the same label.
  virtual bool is_webview_window(std::string_view label) = 0;
  virtual Outcome set_window_background(std::string_view label, context::Rgba colour) = 0;
  virtual Outcome set_webview_background(std::string_view label, context::Rgba colour) = 0;
  virtual Outcome close_window(std::string_view label) = 0;
  /// Starts a window drag with the pointer that is pressed in the window.
  virtual Outcome start_dragging(std::string_view label) = 0;
  /// Regular or accessory from the stored preferences and window visibility; never fails.
  virtual void apply_dock_policy() = 0;

  /// Rebuilds the tray icon's menu from the stored preferences (all unchecked when they cannot
  /// be read); does nothing when there is no tray icon. Failures are dropped.
  virtual void sync_tray_menu() = 0;

  virtual ShortcutStatus widget_shortcut_status() = 0;
  virtual ShortcutOutcome apply_widget_shortcut(std::string_view shortcut, bool enabled) = 0;

  /// Writes or removes the login item that starts the program minimized.
  virtual Outcome set_autostart(bool enabled) = 0;
  /// Whether the login item is there, or the failure's text.
  virtual std::variant<bool, std::string> autostart_enabled() = 0;

  /// Hands an address, unchanged, to the desktop's default handler.
  virtual Outcome open_url(std::string_view url) = 0;

  /// Sends an event to the page of one window; `payload` is JSON text.
  virtual Outcome emit_to(std::string_view label, std::string_view event, std::string_view payload) = 0;
  /// Sends an event to every window's page.
  virtual Outcome emit_all(std::string_view event, std::string_view payload) = 0;
};

}  // namespace tallora::shell
