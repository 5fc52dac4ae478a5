#include "shell/recording_desktop.hpp"

#include <nlohmann/json.hpp>

namespace tallora::shell {

namespace {

using Line = nlohmann::ordered_json;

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

std::string text(const Line& line) { return line.dump(-1, ' ', false, Line::error_handler_t::replace); }

Line colour_value(context::Rgba colour) { return Line::array({colour.red, colour.green, colour.blue, colour.alpha}); }

std::string message(std::string_view pattern, std::string_view label) {
  std::string out(pattern);
  out.replace(out.find("{}"), 2, label);
  return out;
}

}  // namespace

RecordingDesktop::RecordingDesktop(Sink sink, TrayPreferences tray_preferences)
    : sink_(std::move(sink)), tray_preferences_(std::move(tray_preferences)) {}

void RecordingDesktop::fail(const std::string& operation, std::string text) {
  std::lock_guard lock(mutex_);
  failures_[operation] = std::move(text);
}

bool RecordingDesktop::exists(std::string_view label) const {
  std::lock_guard lock(mutex_);
  return existing_.contains(label);
}

bool RecordingDesktop::is_visible(std::string_view label) const {
  std::lock_guard lock(mutex_);
  return visible_.contains(label);
}

TrayChecks RecordingDesktop::tray_checks() const {
  std::lock_guard lock(mutex_);
  return tray_;
}

// Callers hold the lock.
Outcome RecordingDesktop::failure(const std::string& operation) const {
  const auto it = failures_.find(operation);
  if (it == failures_.end()) return std::nullopt;
  return it->second;
}

void RecordingDesktop::write(const std::string& line) const {
  if (sink_) sink_(line);
}

// Callers hold the lock.
Outcome RecordingDesktop::ensure(std::string_view label) {
  if (existing_.contains(label)) return std::nullopt;
  if (context::window_spec(label) == nullptr) return message("Tallora has no {} window configuration.", label);
  existing_.emplace(label);
  return std::nullopt;
}

Outcome RecordingDesktop::show_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  reveal_claimed_ = true;
  if (auto error = ensure(label)) return error;
  if (auto error = failure("show")) return error;
  visible_.emplace(label);
  write(text(effect("show", label)));
  return std::nullopt;
}

Outcome RecordingDesktop::hide_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  reveal_claimed_ = true;
  if (!existing_.contains(label)) return message("Tallora has no {} window.", label);
  if (auto error = failure("hide")) return error;
  visible_.erase(std::string(label));
  write(text(effect("hide", label)));
  return std::nullopt;
}

Outcome RecordingDesktop::prepare_widget() {
  std::lock_guard lock(mutex_);
  if (auto error = ensure("widget")) return error;
  if (auto error = failure("prepare_widget")) return error;
  write(text(effect("prepare_widget", "widget")));
  return std::nullopt;
}

void RecordingDesktop::frontend_ready() {
  bool claimed = false;
  {
    std::lock_guard lock(mutex_);
    claimed = !std::exchange(reveal_claimed_, true);
  }
  if (claimed) (void)show_window("main");
}

Outcome RecordingDesktop::center_widget() {
  std::lock_guard lock(mutex_);
  if (!existing_.contains("widget")) return std::nullopt;
  if (auto error = failure("center")) return error;
  write(text(effect("center", "widget")));
  return std::nullopt;
}

// The pages that call commands live in the three windows of the window table.
bool RecordingDesktop::is_webview_window(std::string_view label) { return context::window_spec(label) != nullptr; }

Outcome RecordingDesktop::set_window_background(std::string_view label, context::Rgba colour) {
  std::lock_guard lock(mutex_);
  if (auto error = failure("window_background")) return error;
  Line line = effect("window_background", label);
  line["color"] = colour_value(colour);
  write(text(line));
  return std::nullopt;
}

Outcome RecordingDesktop::set_webview_background(std::string_view label, context::Rgba colour) {
  std::lock_guard lock(mutex_);
  if (auto error = failure("webview_background")) return error;
  Line line = effect("webview_background", label);
  line["color"] = colour_value(colour);
  write(text(line));
  return std::nullopt;
}

Outcome RecordingDesktop::close_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (auto error = failure("close")) return error;
  existing_.erase(std::string(label));
  visible_.erase(std::string(label));
  write(text(effect("close", label)));
  return std::nullopt;
}

Outcome RecordingDesktop::start_dragging(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (auto error = failure("start_dragging")) return error;
  write(text(effect("start_dragging", label)));
  return std::nullopt;
}

void RecordingDesktop::apply_dock_policy() {
  std::lock_guard lock(mutex_);
  write(text(effect("dock_policy")));
}

void RecordingDesktop::sync_tray_menu() {
  // Read before taking the lock: the reader may take locks of its own.
  const TrayChecks checks = (tray_preferences_ ? tray_preferences_() : std::nullopt).value_or(TrayChecks{});
  std::lock_guard lock(mutex_);
  if (failure("tray_menu")) return;
  tray_ = checks;
  Line line = effect("tray_menu");
  line["autostart"] = checks.autostart;
  line["close_to_tray"] = checks.close_to_tray;
  line["hide_dock_icon"] = checks.hide_dock_icon;
  write(text(line));
}

ShortcutStatus RecordingDesktop::widget_shortcut_status() {
  std::lock_guard lock(mutex_);
  return shortcut_;
}

// Registration always succeeds here; the shortcut's own rules belong to the real desktop.
ShortcutOutcome RecordingDesktop::apply_widget_shortcut(std::string_view shortcut, bool enabled) {
  std::lock_guard lock(mutex_);
  if (auto error = failure("apply_widget_shortcut")) {
    return ShortcutCommandError{ShortcutErrorKind::System, *error, shortcut_};
  }
  shortcut_ = ShortcutStatus{std::string(shortcut), enabled, enabled, std::nullopt};
  Line line = effect("apply_widget_shortcut");
  line["shortcut"] = shortcut;
  line["enabled"] = enabled;
  write(text(line));
  return shortcut_;
}

Outcome RecordingDesktop::set_autostart(bool enabled) {
  std::lock_guard lock(mutex_);
  if (auto error = failure("autostart")) return error;
  autostart_ = enabled;
  Line line = effect("autostart");
  line["enabled"] = enabled;
  write(text(line));
  return std::nullopt;
}

std::variant<bool, std::string> RecordingDesktop::autostart_enabled() {
  std::lock_guard lock(mutex_);
  if (auto error = failure("autostart")) return *error;
  return autostart_;
}

Outcome RecordingDesktop::open_url(std::string_view url) {
  std::lock_guard lock(mutex_);
  if (auto error = failure("open_external")) return error;
  Line line = effect("open_external");
  line["url"] = url;
  write(text(line));
  return std::nullopt;
}

Outcome RecordingDesktop::emit(std::string_view label, std::string_view event, std::string_view payload) {
  std::lock_guard lock(mutex_);
  if (auto error = failure("emit")) return error;
  Line line;
  line["event"] = event;
  line["window"] = label;
  line["payload"] = Line::parse(payload, nullptr, false);
  write(text(line));
  return std::nullopt;
}

Outcome RecordingDesktop::emit_to(std::string_view label, std::string_view event, std::string_view payload) {
  return emit(label, event, payload);
}

Outcome RecordingDesktop::emit_all(std::string_view event, std::string_view payload) {
  return emit("*", event, payload);
}

}  // namespace tallora::shell
