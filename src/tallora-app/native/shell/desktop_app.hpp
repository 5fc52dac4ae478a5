// The application handle of the desktop logic: the platform hooks and the managed state
// that lives from start-up to exit.
#pragma once

#include <memory>
#include <optional>

#include "shell/desktop_preferences.hpp"
#include "shell/reveal.hpp"
#include "shell/scheduler.hpp"
#include "shell/size_saver.hpp"
#include "shell/tray_menu.hpp"
#include "shell/widget_shortcut.hpp"
#include "shell/window_platform.hpp"

namespace tallora::desktop {

/// Start-at-login facility: a launch entry that starts the program with given arguments.
class AutostartHost {
public:
  virtual ~AutostartHost() = default;
  /// Makes the facility ready with the launch arguments; a failure's text, or none.
  virtual std::optional<std::string> configure(std::vector<std::string> launch_arguments) = 0;
};

/// Everything the desktop logic works on. Created before the setup, lives until exit,
/// shared by the main thread and the background timers.
struct DesktopApp {
  DesktopApp(WindowPlatform& windows_platform, TrayHost& tray_host, shortcuts::HotkeyFacility& hotkey_facility,
             shortcuts::Registrar& shortcut_registrar, AutostartHost& autostart_host,
             PreferencesPort& preferences_port, Scheduler& background, std::optional<IconImage> icon)
      : platform(windows_platform),
        tray(tray_host),
        hotkeys(hotkey_facility),
        registrar(shortcut_registrar),
        autostart(autostart_host),
        preferences(preferences_port),
        scheduler(background),
        window_icon(std::move(icon)),
        size_saver(preferences_port, background) {}

  WindowPlatform& platform;
  TrayHost& tray;
  shortcuts::HotkeyFacility& hotkeys;
  shortcuts::Registrar& registrar;
  AutostartHost& autostart;
  PreferencesPort& preferences;
  Scheduler& scheduler;
  /// The application's default window icon; the tray's icon.
  std::optional<IconImage> window_icon;

  // Managed state, placed by the setup; absent before it.
  std::unique_ptr<windows::RevealFlag> reveal;
  std::unique_ptr<shortcuts::ShortcutRuntime> shortcut_runtime;
  windows::SizeSaver size_saver;
};

}  // namespace tallora::desktop
