// The application handle of the desktop logic: the platform hooks and the managed state
// that lives from start-up to exit.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shell/preferences_port.hpp"
#include "shell/reveal.hpp"
#include "shell/scheduler.hpp"
#include "shell/size_saver.hpp"
#include "shell/tray_menu.hpp"
#include "shell/widget_shortcut.hpp"
#include "shell/window_platform.hpp"

namespace tallora::shell {

/// Start-at-login facility: a launch entry that starts the program with given arguments.
/// Failures answer the facility's own text.
class AutostartHost {
public:
  virtual ~AutostartHost() = default;
  /// Makes the facility ready with the launch arguments.
  virtual std::optional<std::string> configure(std::vector<std::string> launch_arguments) = 0;
  virtual std::optional<std::string> enable() = 0;
  virtual std::optional<std::string> disable() = 0;
  /// Whether the launch entry is there, or the failure's text.
  virtual std::variant<bool, std::string> is_enabled() const = 0;
};

/// Hands an address, unchanged, to the desktop's default handler.
class LinkOpener {
public:
  virtual ~LinkOpener() = default;
  /// The failure's text, or none.
  virtual std::optional<std::string> open(std::string_view url) = 0;
};

/// The platform hooks the desktop logic works over; each outlives the application handle.
struct DesktopHooks {
  WindowPlatform& windows;
  TrayHost& tray;
  shortcuts::HotkeyFacility& hotkeys;
  shortcuts::Registrar& registrar;
  AutostartHost& autostart;
  LinkOpener& links;
  PreferencesPort& preferences;
  Scheduler& scheduler;
};

/// Everything the desktop logic works on. Created before the setup, lives until exit; used on
/// the main thread.
struct DesktopApp {
  DesktopApp(DesktopHooks hooks, std::optional<IconImage> icon)
      : platform(hooks.windows),
        tray(hooks.tray),
        hotkeys(hooks.hotkeys),
        registrar(hooks.registrar),
        autostart(hooks.autostart),
        links(hooks.links),
        preferences(hooks.preferences),
        scheduler(hooks.scheduler),
        window_icon(std::move(icon)),
        size_saver(hooks.preferences, hooks.scheduler) {}
  DesktopApp(const DesktopApp&) = delete;
  DesktopApp& operator=(const DesktopApp&) = delete;

  WindowPlatform& platform;
  TrayHost& tray;
  shortcuts::HotkeyFacility& hotkeys;
  shortcuts::Registrar& registrar;
  AutostartHost& autostart;
  LinkOpener& links;
  PreferencesPort& preferences;
  Scheduler& scheduler;
  /// The application's default window icon; the tray's icon.
  std::optional<IconImage> window_icon;

  // Managed state, placed by the setup; absent before it.
  std::unique_ptr<windows::RevealFlag> reveal;
  std::unique_ptr<shortcuts::ShortcutRuntime> shortcut_runtime;
  windows::SizeSaver size_saver;
};

}  // namespace tallora::shell
