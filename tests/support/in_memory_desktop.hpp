// The desktop platform kept in memory, for the shell's tests and the headless host: windows,
// tray, hot keys, login entry, links, preferences and timers under the product's desktop logic.
//
// Every platform call is appended to one log, named as its operation ("create main 1000x700",
// "dock_policy regular", "register Alt+K", "timer 1500"). The calls a user could see are also
// written to the line sink, when there is one, as the headless host's JSON lines:
//   {"effect":"show","window":"main"}, likewise "hide", "center", "close", "start_dragging";
//   {"effect":"dock_policy","policy":"regular"}; "window_background" and "webview_background"
//   ("color": [r, g, b, a]); "tray_menu" (autostart, close_to_tray, hide_dock_icon);
//   "grab_shortcut" and "release_shortcut" ("shortcut": "Control+Shift+Space"); "autostart"
//   ("enabled"); "open_external" ("url"); "quit" ("code"); events to pages as
//   {"event":"settings-category","window":"settings","payload":"widget"}, window "*" for all.
// A failure set for an operation (`fail`) makes the hook fail from then on, with the given text
// where the hook reports one. Timers and tasks posted to the main thread run only when the test
// says so; the host never runs them.
#pragma once

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "service/stored_preferences.hpp"
#include "shell/desktop_app.hpp"
#include "shell/window_layer.hpp"

namespace tallora::testing {

using Log = std::vector<std::string>;

/// The log, the failures and the line sink that every hook of one desktop shares.
class PlatformRecord {
public:
  using Sink = std::function<void(const std::string& line)>;

  explicit PlatformRecord(Sink sink = nullptr) : sink_(std::move(sink)) {}

  /// Logs a call that nobody sees.
  void call(std::string text) { log.push_back(std::move(text)); }
  /// Logs a call and writes its line.
  void seen(std::string text, const nlohmann::ordered_json& line);

  /// The failure's text when `operation` is set to fail.
  std::optional<std::string> failure(std::string_view operation) const;
  bool fails(std::string_view operation) const { return failure(operation).has_value(); }

  Log log;
  std::map<std::string, std::string, std::less<>> failures;
  /// While set, nothing is written to the sink (the host's start-up).
  bool muted = false;

private:
  Sink sink_;
};

/// One window as the stand-in keeps it.
struct WindowState {
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  double scale = 1.0;
  shell::PhysicalSize size{};
};

/// Windows made from the product's window table; closing one runs the product's close policy.
class MemoryWindows final : public shell::WindowPlatform {
public:
  using WindowEvents = std::function<shell::windows::CloseAction(std::string_view, shell::windows::WindowEvent)>;

  explicit MemoryWindows(PlatformRecord& record) : record_(record) {}

  std::map<std::string, WindowState, std::less<>> windows;
  std::vector<std::string> order;  // creation order
  std::optional<shell::CreateFailure> create_failure;
  std::deque<std::function<void()>> posted;
  std::optional<int> exit_code;

  /// Where a close request goes, as the toolkit's window events would.
  void set_window_events(WindowEvents events) { events_ = std::move(events); }
  /// Runs the tasks posted to the main thread, including those they post.
  void run_posted();

  std::optional<shell::WindowRowLimits> window_row(std::string_view label) const override;
  bool window_exists(std::string_view label) const override { return windows.contains(label); }
  std::vector<std::string> window_labels() const override { return order; }
  std::optional<shell::CreateFailure> create_window(std::string_view label,
                                                    std::optional<shell::LogicalSize> size) override;
  bool show_window(std::string_view label) override;
  bool hide_window(std::string_view label) override;
  bool unminimize_window(std::string_view label) override;
  bool focus_window(std::string_view label) override;
  bool focus_web_view(std::string_view label) override;
  bool center_window(std::string_view label) override;
  bool close_window(std::string_view label) override;
  bool start_dragging(std::string_view label) override;
  /// Every page that calls a command lives in a window of the window table.
  bool has_web_view(std::string_view label) const override;
  bool set_window_background(std::string_view label, context::Rgba colour) override;
  bool set_web_view_background(std::string_view label, context::Rgba colour) override;
  std::optional<bool> is_visible(std::string_view label) const override;
  std::optional<bool> is_minimized(std::string_view label) const override;
  std::optional<bool> is_maximized(std::string_view label) const override;
  std::optional<double> scale_factor(std::string_view label) const override;
  std::optional<shell::PhysicalSize> inner_size(std::string_view label) const override;
  bool set_activation_policy(shell::ActivationPolicy policy) override;
  bool unhide_application() override;
  std::optional<std::string> emit(std::optional<std::string_view> label, std::string_view event,
                                  std::string_view payload_json) override;
  bool post_to_main(std::function<void()> task) override;
  void exit_loop(int code) override;

private:
  template <class Change>
  bool act(std::string_view operation, std::string_view label, bool seen, Change change);
  template <class Read>
  auto query(std::string_view operation, std::string_view label, Read read) const
      -> std::optional<decltype(read(std::declval<const WindowState&>()))>;
  bool paint(std::string_view operation, std::string_view label, context::Rgba colour);

  PlatformRecord& record_;
  WindowEvents events_;
  std::mutex posted_mutex_;
};

class MemoryTray final : public shell::TrayHost {
public:
  explicit MemoryTray(PlatformRecord& record) : record_(record) {}

  std::optional<shell::TrayIconSpec> icon;

  std::optional<std::string> create_tray(const shell::TrayIconSpec& tray) override;
  bool has_tray(std::string_view id) const override { return icon && icon->id == id; }
  std::optional<std::string> set_tray_menu(std::string_view id, const std::vector<shell::TrayEntry>& menu) override;

private:
  PlatformRecord& record_;
};

/// The hot-key facility (combinations, as the toolkit grabs them) and a registrar of shortcut
/// texts that answers scripted results, for tests of the shortcut logic above the registrar.
class MemoryHotkeys final : public shell::shortcuts::HotkeyFacility, public shell::shortcuts::Registrar {
public:
  explicit MemoryHotkeys(PlatformRecord& record) : record_(record) {}

  std::map<std::string, shell::shortcuts::RegisterResult, std::less<>> register_results;  // default ok
  std::set<std::string, std::less<>> unregister_failures;
  std::multiset<std::string, std::less<>> registered;

  std::optional<std::string> enable() override;
  std::optional<std::string> register_combination(const shell::shortcuts::Combination& combination) override;
  std::optional<std::string> unregister_combination(const shell::shortcuts::Combination& combination) override;

  shell::shortcuts::RegisterResult register_shortcut(std::string_view text) override;
  bool unregister_shortcut(std::string_view text) override;

private:
  std::optional<std::string> grab(std::string_view operation, const shell::shortcuts::Combination& combination);

  PlatformRecord& record_;
};

class MemoryAutostart final : public shell::AutostartHost {
public:
  explicit MemoryAutostart(PlatformRecord& record) : record_(record) {}

  bool enabled = false;

  std::optional<std::string> configure(std::vector<std::string> arguments) override;
  std::optional<std::string> enable() override { return set(true); }
  std::optional<std::string> disable() override { return set(false); }
  std::variant<bool, std::string> is_enabled() const override;

private:
  std::optional<std::string> set(bool on);

  PlatformRecord& record_;
};

class MemoryLinks final : public shell::LinkOpener {
public:
  explicit MemoryLinks(PlatformRecord& record) : record_(record) {}
  std::optional<std::string> open(std::string_view url) override;

private:
  PlatformRecord& record_;
};

/// Preferences in memory; `stored` none means the file cannot be read. A save validates the
/// record as the file's writer does.
class MemoryPreferences final : public shell::PreferencesPort {
public:
  std::optional<service::StoredPreferences> stored;
  bool save_fails = false;
  int saves = 0;
  std::vector<service::StoredPreferences> written;

  std::optional<service::StoredPreferences> load() const override { return stored; }
  bool save(const service::StoredPreferences& preferences) override;
};

/// Timers that fire only when the test says so.
class ManualScheduler final : public shell::Scheduler {
public:
  explicit ManualScheduler(PlatformRecord& record) : record_(record) {}

  std::deque<std::pair<std::chrono::milliseconds, std::function<void()>>> pending;

  void after(std::chrono::milliseconds delay, std::function<void()> task) override;
  /// Fires the oldest pending timer.
  void fire_next();

private:
  PlatformRecord& record_;
};

/// A 2 by 2 white icon.
shell::IconImage test_icon();

/// The stand-in platform and the product's application handle over it.
class InMemoryDesktop {
public:
  struct Setup {
    /// The tray's icon.
    std::optional<shell::IconImage> icon = test_icon();
    /// Where the preferences live; the desktop's own `preferences` in memory when none.
    shell::PreferencesPort* preferences = nullptr;
    /// Registers shortcuts through the product's registrar over `hotkeys` (so that grabs are
    /// seen) instead of the scripted texts.
    bool product_registrar = false;
    /// Receives the line of every call a user could see.
    PlatformRecord::Sink sink;
  };

  /// Ready for the desktop logic as if the setup had run: the reveal flag is placed.
  InMemoryDesktop();
  explicit InMemoryDesktop(Setup setup);
  InMemoryDesktop(const InMemoryDesktop&) = delete;
  InMemoryDesktop& operator=(const InMemoryDesktop&) = delete;

  /// Runs the product's start-up (not minimized) without writing its lines: the tray, the
  /// hidden main window, the stored widget shortcut. Throws when the setup fails.
  void start();

  /// From now on the hook named `operation` fails, answering `text` where it reports one.
  void fail(std::string operation, std::string text = "failed");
  /// Forgets the calls logged so far.
  void clear_log() { record.log.clear(); }
  bool logged(std::string_view entry) const { return std::ranges::find(record.log, entry) != record.log.end(); }
  /// Whether the window exists and is shown.
  bool visible(std::string_view label) const { return windows.is_visible(label).value_or(false); }

  PlatformRecord record;
  const Log& log = record.log;
  MemoryWindows windows{record};
  MemoryTray tray{record};
  MemoryHotkeys hotkeys{record};
  MemoryAutostart autostart{record};
  MemoryLinks links{record};
  MemoryPreferences preferences;
  ManualScheduler scheduler{record};
  /// The product's registrar over `hotkeys`, used when the setup asks for it.
  shell::shortcuts::ShellRegistrar product_registrar{hotkeys};
  shell::DesktopApp app;
};

}  // namespace tallora::testing
