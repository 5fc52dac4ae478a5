/*
 * Implements in-memory platform hooks that all report to one shared PlatformRecord. Each hook
 * checks the record's failures for its operation name and then either only logs its text (call) or
 * logs it and writes a JSON line to the sink (seen). Window hooks share the act, query and paint
 * helpers over the windows map, and close_window hands close requests to the event callback that
 * the desktop installs. Posted tasks and timers wait in queues until run_posted or fire_next.
 * InMemoryDesktop wires all the hooks into a DesktopApp, and start runs the product's start-up
 * with the sink muted.
 */
#include "support/in_memory_desktop.hpp"

#include <span>
#include <stdexcept>

#include "context/window_spec.hpp"
#include "service/json_writer.hpp"
#include "shell/startup.hpp"
#include "shell/window_layer.hpp"

namespace tallora::testing {

namespace {

using Line = nlohmann::ordered_json;

// ordered_json keeps insertion order, so "effect" is written first and "window" or other keys
// follow.
Line effect(std::string_view name) {
  Line line;
  line["effect"] = name;
  return line;
}

Line effect(std::string_view name, std::string_view window) {
  Line line = effect(name);
  line["window"] = window;
  return line;
}

// Modifiers come in a fixed order, each followed by "+", then the key; control and shift with key
// "Space" give "Control+Shift+Space".
std::string combination_text(const shell::shortcuts::Combination& combination) {
  namespace modifier = shell::shortcuts::modifier;
  std::string text;
  for (const auto& [bit, name] : {std::pair{modifier::control, "Control"}, std::pair{modifier::alt, "Alt"},
                                  std::pair{modifier::shift, "Shift"}, std::pair{modifier::super_key, "Super"}}) {
    if ((combination.modifiers & bit) != 0) text.append(name).append("+");
  }
  return text + combination.key;
}

}  // namespace

// ---- the record ----

void PlatformRecord::seen(std::string text, const nlohmann::ordered_json& line) {
  // The log always grows; the sink gets a line only when one is set and the record is not muted.
  log.push_back(std::move(text));
  if (!muted && sink_) sink_(service::compact_text(line));
}

std::optional<std::string> PlatformRecord::failure(std::string_view operation) const {
  // The map's std::less<> comparator lets find take a string_view without building a string.
  const auto found = failures.find(operation);
  if (found == failures.end()) return std::nullopt;
  return found->second;
}

// ---- windows ----

void MemoryWindows::run_posted() {
  // Each task is taken out under the lock and run after the lock is released. A task may therefore
  // call post_to_main, which takes the same mutex, and the loop runs that new task too.
  for (;;) {
    std::function<void()> task;
    {
      const std::lock_guard lock(posted_mutex_);
      if (posted.empty()) return;
      task = std::move(posted.front());
      posted.pop_front();
    }
    task();
  }
}

std::optional<shell::WindowRowLimits> MemoryWindows::window_row(std::string_view label) const {
  const auto* row = context::window_spec(label);
  // Labels missing from the window table have no limits.
  if (row == nullptr) return std::nullopt;
  return shell::WindowRowLimits{row->minWidth, row->minHeight};
}

std::optional<shell::CreateFailure> MemoryWindows::create_window(std::string_view label,
                                                                 std::optional<shell::LogicalSize> size) {
  // The call is logged before the failure check, so a failed create still appears in the log.
  record_.call("create " + std::string(label) +
               (size ? " " + std::to_string(size->width) + "x" + std::to_string(size->height) : ""));
  // While create_failure is set, every create returns it and no window is made.
  if (create_failure) return create_failure;
  WindowState window;
  // An explicit size wins over the table's size. A label in neither keeps WindowState's zero size.
  if (size) {
    window.size = {size->width, size->height};
  } else if (const auto* row = context::window_spec(label)) {
    window.size = {static_cast<std::uint32_t>(row->width), static_cast<std::uint32_t>(row->height)};
  }
  windows[std::string(label)] = window;
  order.emplace_back(label);
  return std::nullopt;
}

template <class Change>
bool MemoryWindows::act(std::string_view operation, std::string_view label, bool seen, Change change) {
  const std::string text = std::string(operation) + " " + std::string(label);
  const auto window = windows.find(label);
  const bool done = window != windows.end() && !record_.fails(operation);
  if (done) change(window->second);
  // A user sees what the window did, not what it was asked.
  if (seen && done) {
    record_.seen(text, effect(operation, label));
  } else {
    record_.call(text);
  }
  return done;
}

bool MemoryWindows::show_window(std::string_view label) {
  return act("show", label, true, [](WindowState& w) { w.visible = true; });
}

bool MemoryWindows::hide_window(std::string_view label) {
  return act("hide", label, true, [](WindowState& w) { w.visible = false; });
}

bool MemoryWindows::unminimize_window(std::string_view label) {
  return act("unminimize", label, false, [](WindowState& w) { w.minimized = false; });
}

bool MemoryWindows::focus_window(std::string_view label) {
  return act("focus", label, false, [](WindowState&) {});
}

bool MemoryWindows::focus_web_view(std::string_view label) {
  return act("focus_web_view", label, false, [](WindowState&) {});
}

bool MemoryWindows::center_window(std::string_view label) {
  return act("center", label, true, [](WindowState&) {});
}

bool MemoryWindows::close_window(std::string_view label) {
  // A close that fails in act never reaches the close policy, and the window stays.
  if (!act("close", label, true, [](WindowState&) {})) return false;
  // The toolkit asks the close policy, then destroys the window unless it says no.
  const std::string closing(label);
  // When the policy answers prevent, the window stays, yet the close counts as done.
  if (events_ &&
      events_(closing, shell::windows::WindowEvent::close_requested) == shell::windows::CloseAction::prevent) {
    return true;
  }
  windows.erase(closing);
  std::erase(order, closing);
  // The window is already gone when destroyed is sent, and that event's answer is ignored.
  if (events_) (void)events_(closing, shell::windows::WindowEvent::destroyed);
  return true;
}

bool MemoryWindows::start_dragging(std::string_view label) {
  return act("start_dragging", label, true, [](WindowState&) {});
}

// A label counts as having a web view when the window table knows it, whether or not the window
// has been created.
bool MemoryWindows::has_web_view(std::string_view label) const { return context::window_spec(label) != nullptr; }

// Unlike act, this does not check that the window exists; only a set failure stops it. The colour
// is written as [red, green, blue, alpha].
bool MemoryWindows::paint(std::string_view operation, std::string_view label, context::Rgba colour) {
  const std::string text = std::string(operation) + " " + std::string(label);
  if (record_.fails(operation)) {
    record_.call(text);
    return false;
  }
  Line line = effect(operation, label);
  line["color"] = Line::array({colour.red, colour.green, colour.blue, colour.alpha});
  record_.seen(text, line);
  return true;
}

bool MemoryWindows::set_window_background(std::string_view label, context::Rgba colour) {
  return paint("window_background", label, colour);
}

bool MemoryWindows::set_web_view_background(std::string_view label, context::Rgba colour) {
  return paint("webview_background", label, colour);
}

// Gives nothing for a missing window or a failing operation. Otherwise it gives the lambda's
// result wrapped in an optional of that type.
template <class Read>
auto MemoryWindows::query(std::string_view operation, std::string_view label, Read read) const
    -> std::optional<decltype(read(std::declval<const WindowState&>()))> {
  const auto window = windows.find(label);
  if (window == windows.end() || record_.fails(operation)) return std::nullopt;
  return read(window->second);
}

std::optional<bool> MemoryWindows::is_visible(std::string_view label) const {
  return query("visible", label, [](const WindowState& w) { return w.visible; });
}

std::optional<bool> MemoryWindows::is_minimized(std::string_view label) const {
  return query("minimized", label, [](const WindowState& w) { return w.minimized; });
}

std::optional<bool> MemoryWindows::is_maximized(std::string_view label) const {
  return query("maximized", label, [](const WindowState& w) { return w.maximized; });
}

std::optional<double> MemoryWindows::scale_factor(std::string_view label) const {
  return query("scale", label, [](const WindowState& w) { return w.scale; });
}

std::optional<shell::PhysicalSize> MemoryWindows::inner_size(std::string_view label) const {
  return query("size", label, [](const WindowState& w) { return w.size; });
}

bool MemoryWindows::set_activation_policy(shell::ActivationPolicy policy) {
  const char* name = policy == shell::ActivationPolicy::regular ? "regular" : "accessory";
  Line line = effect("dock_policy");
  line["policy"] = name;
  // The line is written before the failure is checked, so a failing dock_policy is still seen;
  // only the return value reports the failure.
  record_.seen(std::string("dock_policy ") + name, line);
  return !record_.fails("dock_policy");
}

bool MemoryWindows::unhide_application() {
  // Never fails and writes no line.
  record_.call("unhide");
  return true;
}

std::optional<std::string> MemoryWindows::emit(std::optional<std::string_view> label, std::string_view event,
                                               std::string_view payload_json) {
  // Without a label the event goes to all windows, shown as "*" in both the log text and the line.
  const std::string text =
      "emit " + std::string(label.value_or("*")) + " " + std::string(event) + " " + std::string(payload_json);
  if (auto error = record_.failure("emit")) {
    record_.call(text);
    return error;
  }
  Line line;
  line["event"] = event;
  line["window"] = label.value_or("*");
  // With no callback and exceptions off, payload text that is not JSON gives a discarded value
  // instead of throwing.
  line["payload"] = Line::parse(payload_json, nullptr, false);
  record_.seen(text, line);
  return std::nullopt;
}

bool MemoryWindows::post_to_main(std::function<void()> task) {
  // The lock guards posted against posts from other threads while run_posted drains it.
  const std::lock_guard lock(posted_mutex_);
  posted.push_back(std::move(task));
  return true;
}

void MemoryWindows::exit_loop(int code) {
  Line line = effect("quit");
  line["code"] = code;
  // The quit line is written and the code remembered, but nothing stops; tests read exit_code.
  record_.seen("quit " + std::to_string(code), line);
  exit_code = code;
}

// ---- tray ----

std::optional<std::string> MemoryTray::create_tray(const shell::TrayIconSpec& tray) {
  // The call is logged first; on failure the icon stays as it was.
  record_.call("tray " + tray.id);
  if (auto error = record_.failure("tray")) return error;
  icon = tray;
  return std::nullopt;
}

std::optional<std::string> MemoryTray::set_tray_menu(std::string_view id, const std::vector<shell::TrayEntry>& menu) {
  const std::string text = "tray_menu " + std::string(id);
  if (auto error = record_.failure("tray_menu")) {
    record_.call(text);
    return error;
  }
  Line line = effect("tray_menu");
  // Only the three known entries are copied, with "-" in their ids turned into "_" in the keys. A
  // missing entry leaves its key out, and a later entry with the same id wins.
  for (const auto& [entry_id, key] : {std::pair{"autostart", "autostart"}, std::pair{"close-to-tray", "close_to_tray"},
                                      std::pair{"hide-dock-icon", "hide_dock_icon"}}) {
    for (const auto& entry : menu) {
      if (entry.id == entry_id) line[key] = entry.checked;
    }
  }
  record_.seen(text, line);
  // The menu is stored only when a tray was created; the id is not compared.
  if (icon) icon->menu = menu;
  return std::nullopt;
}

// ---- hot keys ----

std::optional<std::string> MemoryHotkeys::enable() {
  record_.call("hotkeys");
  return record_.failure("hotkeys");
}

std::optional<std::string> MemoryHotkeys::grab(std::string_view operation,
                                               const shell::shortcuts::Combination& combination) {
  const std::string shortcut = combination_text(combination);
  const std::string text = std::string(operation) + " " + shortcut;
  if (auto error = record_.failure(operation)) {
    record_.call(text);
    return error;
  }
  Line line = effect(operation);
  line["shortcut"] = shortcut;
  record_.seen(text, line);
  return std::nullopt;
}

std::optional<std::string> MemoryHotkeys::register_combination(const shell::shortcuts::Combination& combination) {
  return grab("grab_shortcut", combination);
}

std::optional<std::string> MemoryHotkeys::unregister_combination(const shell::shortcuts::Combination& combination) {
  return grab("release_shortcut", combination);
}

shell::shortcuts::RegisterResult MemoryHotkeys::register_shortcut(std::string_view text) {
  record_.call("register " + std::string(text));
  const auto scripted = register_results.find(text);
  // An unscripted text registers as ok. Only ok adds to the multiset, so registering the same text
  // twice keeps two copies.
  const auto result = scripted == register_results.end() ? shell::shortcuts::RegisterResult::ok : scripted->second;
  if (result == shell::shortcuts::RegisterResult::ok) registered.emplace(text);
  return result;
}

bool MemoryHotkeys::unregister_shortcut(std::string_view text) {
  record_.call("unregister " + std::string(text));
  if (unregister_failures.contains(text)) return false;
  // One copy is erased per call. Unregistering an unknown text still answers true unless the text
  // is listed in unregister_failures.
  if (const auto found = registered.find(text); found != registered.end()) registered.erase(found);
  return true;
}

// ---- login entry, links ----

std::optional<std::string> MemoryAutostart::configure(std::vector<std::string> arguments) {
  std::string text = "configure_autostart";
  // The arguments join the log text with spaces and are logged even when the call fails.
  for (const auto& argument : arguments) text += " " + argument;
  record_.call(std::move(text));
  return record_.failure("configure_autostart");
}

std::variant<bool, std::string> MemoryAutostart::is_enabled() const {
  // Shares the "autostart" failure with enable and disable, and answers its text in the variant's
  // string alternative.
  if (auto error = record_.failure("autostart")) return *error;
  return enabled;
}

std::optional<std::string> MemoryAutostart::set(bool on) {
  const std::string text = std::string("autostart ") + (on ? "on" : "off");
  if (auto error = record_.failure("autostart")) {
    record_.call(text);
    return error;
  }
  // enabled changes only after the failure check passes.
  enabled = on;
  Line line = effect("autostart");
  line["enabled"] = on;
  record_.seen(text, line);
  return std::nullopt;
}

std::optional<std::string> MemoryLinks::open(std::string_view url) {
  const std::string text = "open_external " + std::string(url);
  if (auto error = record_.failure("open_external")) {
    record_.call(text);
    return error;
  }
  Line line = effect("open_external");
  line["url"] = url;
  record_.seen(text, line);
  return std::nullopt;
}

// ---- preferences, timers ----

bool MemoryPreferences::save(const service::StoredPreferences& preferences) {
  // saves counts every attempt, including rejected ones. A record is rejected when save_fails is
  // set or when validate reports something; stored and written change only on success.
  ++saves;
  if (save_fails || preferences.validate()) return false;
  stored = preferences;
  written.push_back(preferences);
  return true;
}

void ManualScheduler::after(std::chrono::milliseconds delay, std::function<void()> task) {
  // A delay of 1500 ms logs "timer 1500"; the task waits in pending until fire_next.
  record_.call("timer " + std::to_string(delay.count()));
  pending.emplace_back(delay, std::move(task));
}

void ManualScheduler::fire_next() {
  // Needs at least one pending timer. The task is removed before it runs, so a timer it schedules
  // joins the back of the queue.
  auto task = std::move(pending.front().second);
  pending.pop_front();
  task();
}

// ---- the desktop ----

shell::IconImage test_icon() { return {2, 2, std::vector<std::uint8_t>(16, 0xff)}; }

InMemoryDesktop::InMemoryDesktop() : InMemoryDesktop(Setup{}) {}

// Members are built in declaration order: record before the hooks that hold it, and app last,
// after every port it is given. An outside preferences port must outlive the desktop.
InMemoryDesktop::InMemoryDesktop(Setup setup)
    : record(std::move(setup.sink)),
      app(shell::DesktopHooks{windows, tray, hotkeys,
                              setup.product_registrar ? static_cast<shell::shortcuts::Registrar&>(product_registrar)
                                                      : static_cast<shell::shortcuts::Registrar&>(hotkeys),
                              autostart, links,
                              setup.preferences != nullptr ? *setup.preferences
                                                           : static_cast<shell::PreferencesPort&>(preferences),
                              scheduler},
          std::move(setup.icon)) {
  // Places the reveal flag that start-up would otherwise create, so desktop logic can run without
  // start.
  app.reveal = std::make_unique<shell::windows::RevealFlag>();
  // The callback captures this, which is one reason the desktop cannot be copied.
  windows.set_window_events([this](std::string_view label, shell::windows::WindowEvent event) {
    return shell::windows::handle_window_event(app, label, event);
  });
}

void InMemoryDesktop::start() {
  // While muted, setup's calls still reach the log, but no line reaches the sink.
  record.muted = true;
  const std::string program = "tallora";
  // The program name is passed as a one-element argument list.
  const auto error = shell::startup::setup(app, std::span(&program, 1));
  record.muted = false;
  if (error) throw std::runtime_error("the desktop's setup failed: " + *error);
}

void InMemoryDesktop::fail(std::string operation, std::string text) {
  // Setting the same operation again replaces its text; the failure stays until it is erased from
  // record.failures.
  record.failures[std::move(operation)] = std::move(text);
}

}  // namespace tallora::testing
