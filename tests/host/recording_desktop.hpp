// A desktop without a screen, for the headless host and the shell's tests: the platform hooks
// kept in memory, each visible effect written as one compact JSON line. The desktop logic
// above the hooks (reveal, close and dock policy, tray, shortcut) is the product's own.
//
// Effects: {"effect":"show","window":"main"}, likewise "hide", "center", "close" and
// "start_dragging"; "dock_policy" ("policy": "regular" or "accessory"); "window_background" and
// "webview_background" ("color": [r, g, b, a]); "tray_menu" (autostart, close_to_tray,
// hide_dock_icon); "grab_shortcut" and "release_shortcut" ("shortcut": "Control+Shift+Space");
// "autostart" ("enabled"); "open_external" ("url"); "quit" ("code"). Events to pages:
// {"event":"settings-category","window":"settings","payload":"widget"}, window "*" for every
// window. Timers never fire.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "service/saved_state.hpp"
#include "shell/desktop_app.hpp"

namespace tallora::testing {

class RecordingDesktop {
public:
  using Sink = std::function<void(const std::string& line)>;

  /// `icon` is the tray's icon; `sink` receives every line.
  RecordingDesktop(const service::SavedState& saved, std::optional<shell::IconImage> icon, Sink sink);
  ~RecordingDesktop();
  RecordingDesktop(const RecordingDesktop&) = delete;
  RecordingDesktop& operator=(const RecordingDesktop&) = delete;

  /// Runs the product's start-up (not minimized) without writing its effects: the tray, the
  /// hidden main window, the stored widget shortcut. Throws when the setup fails.
  void start();

  /// From now on the hook fails; operations are named as their effects ("show", "center",
  /// "grab_shortcut", "emit", ...). `text` is the failure's text where the hook reports one.
  void fail(const std::string& operation, std::string text);

  bool exists(std::string_view label) const;
  bool is_visible(std::string_view label) const;

  shell::DesktopApp& app();

private:
  struct Hooks;
  std::unique_ptr<Hooks> hooks_;
};

}  // namespace tallora::testing
