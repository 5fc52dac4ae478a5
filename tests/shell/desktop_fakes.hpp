// A recording stand-in for the desktop platform: windows, tray, hot keys, login entry,
// preferences and timers, all in memory. Every platform call is appended to one log.
#pragma once

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "shell/desktop_app.hpp"

namespace tallora::shell::testing {

using Log = std::vector<std::string>;

// Renders an activation policy as it appears in "policy" log entries; any value other than regular
// prints as accessory.
inline std::string policy_text(ActivationPolicy policy) {
  return policy == ActivationPolicy::regular ? "regular" : "accessory";
}

// State of one fake window. Tests may set these fields directly to script what the query methods
// report.
struct FakeWindow {
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  double scale = 1.0;
  PhysicalSize size{};
};

class FakeWindows final : public WindowPlatform {
public:
  // Seeds row limits for three labels, and widget gets a default-constructed row. Any other label
  // has no row, so window_row answers none for it.
  explicit FakeWindows(Log& log) : log_(log) {
    rows["main"] = {320.0, 520.0};
    rows["settings"] = {360.0, 480.0};
    rows["widget"] = {};
  }

  std::map<std::string, WindowRowLimits, std::less<>> rows;
  std::map<std::string, FakeWindow, std::less<>> windows;
  // window_labels returns this list as is. Creating a label twice appends it twice and resets its
  // FakeWindow to defaults.
  std::vector<std::string> order;  // creation order
  // When set, each create_window is still logged, then answered with this failure, and no window
  // is made.
  std::optional<CreateFailure> create_failure;
  // Keys are the operation strings given to act and query, such as "window-background" or "scale",
  // plus "policy" and "emit". Naming one makes that call fail, and the logging methods still log
  // it.
  std::set<std::string, std::less<>> failing;  // operations that fail: "show", "focus", ...
  // Tasks wait here until run_posted; post_to_main never runs them itself.
  std::deque<std::function<void()>> posted;
  std::optional<int> exit_code;

  bool fails(std::string_view operation) const { return failing.contains(operation); }

  /// Runs the tasks posted to the main thread, including those they post.
  void run_posted() {
    // Each task is moved out and popped before it runs. Tasks it posts are picked up by the same
    // loop, and a task that calls run_posted again does not rerun itself.
    while (!posted.empty()) {
      auto task = std::move(posted.front());
      posted.pop_front();
      task();
    }
  }

  std::optional<WindowRowLimits> window_row(std::string_view label) const override {
    auto row = rows.find(label);
    return row == rows.end() ? std::nullopt : std::optional(row->second);
  }
  bool window_exists(std::string_view label) const override { return windows.contains(label); }
  std::vector<std::string> window_labels() const override { return order; }
  // The log entry comes first, so failed creates show in the log too; the size suffix is added
  // only when a size is given.
  std::optional<CreateFailure> create_window(std::string_view label, std::optional<LogicalSize> size) override {
    log_.push_back("create " + std::string(label) +
                   (size ? " " + std::to_string(size->width) + "x" + std::to_string(size->height) : ""));
    if (create_failure) {
      return create_failure;
    }
    windows[std::string(label)] = {};
    order.emplace_back(label);
    return std::nullopt;
  }
  bool show_window(std::string_view label) override {
    return act("show", label, [](FakeWindow& w) { w.visible = true; });
  }
  bool hide_window(std::string_view label) override {
    return act("hide", label, [](FakeWindow& w) { w.visible = false; });
  }
  bool unminimize_window(std::string_view label) override {
    return act("unminimize", label, [](FakeWindow& w) { w.minimized = false; });
  }
  bool focus_window(std::string_view label) override {
    return act("focus", label, [](FakeWindow&) {});
  }
  bool focus_web_view(std::string_view label) override {
    return act("focus-web-view", label, [](FakeWindow&) {});
  }
  bool center_window(std::string_view label) override {
    return act("center", label, [](FakeWindow&) {});
  }
  bool close_window(std::string_view label) override {
    return act("close", label, [](FakeWindow&) {});
  }
  bool start_dragging(std::string_view label) override {
    return act("start-dragging", label, [](FakeWindow&) {});
  }
  // Any created window counts as having a web view; there is no separate web view state.
  bool has_web_view(std::string_view label) const override { return windows.contains(label); }
  bool set_window_background(std::string_view label, context::Rgba) override {
    return act("window-background", label, [](FakeWindow&) {});
  }
  bool set_web_view_background(std::string_view label, context::Rgba) override {
    return act("web-view-background", label, [](FakeWindow&) {});
  }
  // Queries are never logged. They answer none for an unknown label or a failing key, and
  // otherwise read the current field.
  std::optional<bool> is_visible(std::string_view label) const override {
    return query<bool>("visible", label, [](const FakeWindow& w) { return w.visible; });
  }
  std::optional<bool> is_minimized(std::string_view label) const override {
    return query<bool>("minimized", label, [](const FakeWindow& w) { return w.minimized; });
  }
  std::optional<bool> is_maximized(std::string_view label) const override {
    return query<bool>("maximized", label, [](const FakeWindow& w) { return w.maximized; });
  }
  std::optional<double> scale_factor(std::string_view label) const override {
    return query<double>("scale", label, [](const FakeWindow& w) { return w.scale; });
  }
  std::optional<PhysicalSize> inner_size(std::string_view label) const override {
    return query<PhysicalSize>("size", label, [](const FakeWindow& w) { return w.size; });
  }
  // Always logged; only the answer reflects a scripted "policy" failure.
  bool set_activation_policy(ActivationPolicy policy) override {
    log_.push_back("policy " + policy_text(policy));
    return !fails("policy");
  }
  bool unhide_application() override {
    log_.emplace_back("unhide");
    return true;
  }
  // A missing label is logged as "*". With "emit" failing, the fixed text "no such page" is
  // returned whatever the label.
  std::optional<std::string> emit(std::optional<std::string_view> label, std::string_view event,
                                  std::string_view payload) override {
    log_.push_back("emit " + std::string(label.value_or("*")) + " " + std::string(event) + " " +
                   std::string(payload));
    return fails("emit") ? std::optional<std::string>("no such page") : std::nullopt;
  }
  bool post_to_main(std::function<void()> task) override {
    posted.push_back(std::move(task));
    return true;
  }
  // Only records the code; posted tasks stay queued.
  void exit_loop(int code) override {
    log_.push_back("exit " + std::to_string(code));
    exit_code = code;
  }

private:
  // Shared body of the window commands. It logs "<operation> <label>", then refuses on an unknown
  // label or a scripted failure, and otherwise applies change. The caller cannot tell the two
  // refusals apart.
  template <typename Change>
  bool act(std::string_view operation, std::string_view label, Change change) {
    log_.push_back(std::string(operation) + " " + std::string(label));
    auto window = windows.find(label);
    if (window == windows.end() || fails(operation)) {
      return false;
    }
    change(window->second);
    return true;
  }
  // Shared body of the state queries; unlike act it writes nothing to the log.
  template <typename T, typename Read>
  std::optional<T> query(std::string_view what, std::string_view label, Read read) const {
    auto window = windows.find(label);
    if (window == windows.end() || fails(what)) {
      return std::nullopt;
    }
    return read(window->second);
  }

  Log& log_;
};

// Holds at most one tray. When failure is set, it answers both create_tray and set_tray_menu after
// they are logged.
class FakeTray final : public TrayHost {
public:
  explicit FakeTray(Log& log) : log_(log) {}
  std::optional<TrayIconSpec> icon;
  std::optional<std::string> failure;

  // A successful create replaces the whole stored spec, menu included; a failed one leaves the
  // previous icon untouched.
  std::optional<std::string> create_tray(const TrayIconSpec& tray) override {
    log_.push_back("tray " + tray.id);
    if (failure) {
      return failure;
    }
    icon = tray;
    return std::nullopt;
  }
  bool has_tray(std::string_view id) const override { return icon && icon->id == id; }
  // The id is logged but not checked: the menu is written to whatever icon is stored.
  std::optional<std::string> set_tray_menu(std::string_view id, const std::vector<TrayEntry>& menu) override {
    log_.push_back("tray-menu " + std::string(id));
    if (failure) {
      return failure;
    }
    icon->menu = menu;
    return std::nullopt;
  }

private:
  Log& log_;
};

/// Hot-key facility and registrar in one: records texts, answers scripted results.
class FakeHotkeys final : public shortcuts::HotkeyFacility, public shortcuts::Registrar {
public:
  explicit FakeHotkeys(Log& log) : log_(log) {}
  std::optional<std::string> enable_failure;
  // Keyed by exact shortcut text; a text with no entry registers as ok.
  std::map<std::string, shortcuts::RegisterResult, std::less<>> register_results;  // default ok
  std::set<std::string, std::less<>> unregister_failures;
  // A multiset, so the same text registered twice needs two unregisters before it disappears.
  std::multiset<std::string, std::less<>> registered;

  std::optional<std::string> enable() override {
    log_.emplace_back("hotkeys");
    return enable_failure;
  }
  // Combination-level calls always succeed and are not logged; only text-level calls reach the
  // log.
  std::optional<std::string> register_combination(const shortcuts::Combination&) override { return std::nullopt; }
  std::optional<std::string> unregister_combination(const shortcuts::Combination&) override { return std::nullopt; }

  shortcuts::RegisterResult register_shortcut(std::string_view text) override {
    log_.push_back("register " + std::string(text));
    auto scripted = register_results.find(text);
    auto result = scripted == register_results.end() ? shortcuts::RegisterResult::ok : scripted->second;
    // Only an ok result counts as registered; a scripted refusal leaves registered unchanged.
    if (result == shortcuts::RegisterResult::ok) {
      registered.emplace(text);
    }
    return result;
  }
  bool unregister_shortcut(std::string_view text) override {
    log_.push_back("unregister " + std::string(text));
    // A scripted failure leaves the text registered. Unregistering a text never registered still
    // succeeds.
    if (unregister_failures.contains(text)) {
      return false;
    }
    // Erasing through the iterator removes one copy; erase by key would drop every copy.
    if (auto found = registered.find(text); found != registered.end()) {
      registered.erase(found);
    }
    return true;
  }

private:
  Log& log_;
};

class FakeAutostart final : public AutostartHost {
public:
  explicit FakeAutostart(Log& log) : log_(log) {}
  std::optional<std::string> failure;
  // Logs "autostart" plus the arguments joined by spaces and answers failure. failure affects only
  // this call.
  std::optional<std::string> configure(std::vector<std::string> arguments) override {
    std::string line = "autostart";
    for (const auto& argument : arguments) {
      line += " " + argument;
    }
    log_.push_back(line);
    return failure;
  }
  // enable and disable always succeed and just flip enabled, which is_enabled reports as the bool
  // alternative.
  std::optional<std::string> enable() override {
    log_.emplace_back("autostart on");
    enabled = true;
    return std::nullopt;
  }
  std::optional<std::string> disable() override {
    log_.emplace_back("autostart off");
    enabled = false;
    return std::nullopt;
  }
  std::variant<bool, std::string> is_enabled() const override { return enabled; }
  bool enabled = false;

private:
  Log& log_;
};

class FakeLinks final : public LinkOpener {
public:
  explicit FakeLinks(Log& log) : log_(log) {}
  std::optional<std::string> open(std::string_view url) override {
    log_.push_back("open " + std::string(url));
    return std::nullopt;
  }

private:
  Log& log_;
};

/// Preferences in memory; `stored` none means the file cannot be read. A save validates the
/// record as the file's writer does.
class FakePreferences final : public PreferencesPort {
public:
  // Preference traffic is not logged. load returns a copy of this, and only an accepted save
  // overwrites it.
  std::optional<service::StoredPreferences> stored;
  bool save_fails = false;
  int saves = 0;
  // Accepted records in save order, while saves also counts refused attempts.
  std::vector<service::StoredPreferences> written;

  static service::StoredPreferences default_record() { return service::StoredPreferences::defaults(); }

  std::optional<service::StoredPreferences> load() const override { return stored; }
  bool save(const service::StoredPreferences& preferences) override {
    ++saves;
    // A record whose validate() result converts to true is refused just as when save_fails is set,
    // and stored keeps its old value.
    if (save_fails || preferences.validate()) {
      return false;
    }
    stored = preferences;
    written.push_back(preferences);
    return true;
  }
};

/// Timers that fire only when the test says so.
class ManualScheduler final : public Scheduler {
public:
  explicit ManualScheduler(Log& log) : log_(log) {}
  std::deque<std::pair<std::chrono::milliseconds, std::function<void()>>> pending;

  // Logs "timer <milliseconds>" and queues the task; it runs only through fire_next.
  void after(std::chrono::milliseconds delay, std::function<void()> task) override {
    log_.push_back("timer " + std::to_string(delay.count()));
    pending.emplace_back(delay, std::move(task));
  }
  /// Fires the oldest pending timer.
  void fire_next() {
    // Requires a pending timer. Delays are not compared, so the oldest fires even if a later one
    // is shorter.
    auto task = std::move(pending.front().second);
    pending.pop_front();
    task();
  }

private:
  Log& log_;
};

inline IconImage test_icon() { return {2, 2, std::vector<std::uint8_t>(16, 0xff)}; }

/// The stand-in platform and an application handle over it.
struct Desktop {
  // Declared first so it exists before the fakes below take references to it.
  Log log;
  FakeWindows windows{log};
  FakeTray tray{log};
  // Passed twice to DesktopHooks, as hot-key facility and as registrar, so both roles share one
  // registered set.
  FakeHotkeys hotkeys{log};
  FakeAutostart autostart{log};
  FakeLinks links{log};
  FakePreferences preferences;
  ManualScheduler scheduler{log};
  // Members are built in declaration order, so app is constructed after every fake it refers to
  // and destroyed before them.
  DesktopApp app{DesktopHooks{windows, tray, hotkeys, hotkeys, autostart, links, preferences, scheduler}, test_icon()};

  Desktop() { app.reveal = std::make_unique<windows::RevealFlag>(); }

  /// Forgets the calls logged so far.
  void clear_log() { log.clear(); }
  // Matches a whole entry exactly; a prefix or substring does not count.
  bool logged(std::string_view entry) const { return std::ranges::find(log, entry) != log.end(); }
};

}  // namespace tallora::shell::testing
