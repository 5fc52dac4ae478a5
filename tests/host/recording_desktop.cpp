#include "host/recording_desktop.hpp"

#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "context/window_spec.hpp"
#include "service/json_writer.hpp"
#include "shell/startup.hpp"
#include "shell/stored_preferences_port.hpp"
#include "shell/window_layer.hpp"

namespace tallora::testing {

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

Line colour_value(context::Rgba colour) { return Line::array({colour.red, colour.green, colour.blue, colour.alpha}); }

std::string combination_text(const shell::shortcuts::Combination& combination) {
  namespace modifier = shell::shortcuts::modifier;
  std::string text;
  for (const auto& [bit, name] : {std::pair{modifier::control, "Control"}, std::pair{modifier::alt, "Alt"},
                                  std::pair{modifier::shift, "Shift"}, std::pair{modifier::super_key, "Super"}}) {
    if ((combination.modifiers & bit) != 0) text.append(name).append("+");
  }
  return text + combination.key;
}

/// Failures, the line sink, and whether lines are held back (during the start-up).
class Recorder {
public:
  explicit Recorder(RecordingDesktop::Sink sink) : sink_(std::move(sink)) {}

  void write(const Line& line) const {
    if (!muted && sink_) sink_(service::compact_text(line));
  }
  std::optional<std::string> failure(std::string_view operation) const {
    const auto found = failures.find(operation);
    if (found == failures.end()) return std::nullopt;
    return found->second;
  }

  std::map<std::string, std::string, std::less<>> failures;
  bool muted = false;

private:
  RecordingDesktop::Sink sink_;
};

struct WindowState {
  bool visible = false;
};

class Windows final : public shell::WindowPlatform {
public:
  explicit Windows(Recorder& recorder) : recorder_(recorder) {}

  void set_event_sink(std::function<shell::windows::CloseAction(std::string_view, shell::windows::WindowEvent)> sink) {
    events_ = std::move(sink);
  }
  bool exists(std::string_view label) const { return windows_.contains(label); }
  bool visible(std::string_view label) const {
    const auto found = windows_.find(label);
    return found != windows_.end() && found->second.visible;
  }

  std::optional<shell::WindowRowLimits> window_row(std::string_view label) const override {
    const auto* row = context::window_spec(label);
    if (row == nullptr) return std::nullopt;
    return shell::WindowRowLimits{row->minWidth, row->minHeight};
  }
  bool window_exists(std::string_view label) const override { return exists(label); }
  std::vector<std::string> window_labels() const override { return order_; }
  std::optional<shell::CreateFailure> create_window(std::string_view label, std::optional<shell::LogicalSize>) override {
    if (recorder_.failure("create")) return shell::CreateFailure::create;
    windows_.emplace(std::string(label), WindowState{});
    order_.emplace_back(label);
    return std::nullopt;
  }
  bool show_window(std::string_view label) override {
    return act("show", label, [](WindowState& window) { window.visible = true; });
  }
  bool hide_window(std::string_view label) override {
    return act("hide", label, [](WindowState& window) { window.visible = false; });
  }
  bool unminimize_window(std::string_view label) override { return exists(label); }
  bool focus_window(std::string_view label) override { return exists(label) && !recorder_.failure("focus"); }
  bool focus_web_view(std::string_view label) override { return exists(label); }
  bool center_window(std::string_view label) override {
    return act("center", label, [](WindowState&) {});
  }
  bool close_window(std::string_view label) override {
    if (!act("close", label, [](WindowState&) {})) return false;
    const std::string closing(label);
    if (events_ && events_(closing, shell::windows::WindowEvent::close_requested) == shell::windows::CloseAction::prevent) {
      return true;
    }
    windows_.erase(closing);
    std::erase(order_, closing);
    if (events_) (void)events_(closing, shell::windows::WindowEvent::destroyed);
    return true;
  }
  bool start_dragging(std::string_view label) override {
    return act("start_dragging", label, [](WindowState&) {});
  }
  // Every page that calls a command lives in a window of the window table.
  bool has_web_view(std::string_view label) const override { return context::window_spec(label) != nullptr; }
  bool set_window_background(std::string_view label, context::Rgba colour) override {
    return paint("window_background", label, colour);
  }
  bool set_web_view_background(std::string_view label, context::Rgba colour) override {
    return paint("webview_background", label, colour);
  }
  std::optional<bool> is_visible(std::string_view label) const override {
    if (!exists(label)) return std::nullopt;
    return visible(label);
  }
  std::optional<bool> is_minimized(std::string_view label) const override {
    if (!exists(label)) return std::nullopt;
    return false;
  }
  std::optional<bool> is_maximized(std::string_view label) const override {
    if (!exists(label)) return std::nullopt;
    return false;
  }
  std::optional<double> scale_factor(std::string_view label) const override {
    if (!exists(label)) return std::nullopt;
    return 1.0;
  }
  std::optional<shell::PhysicalSize> inner_size(std::string_view label) const override {
    const auto* row = context::window_spec(label);
    if (!exists(label) || row == nullptr) return std::nullopt;
    return shell::PhysicalSize{static_cast<std::uint32_t>(row->width), static_cast<std::uint32_t>(row->height)};
  }
  bool set_activation_policy(shell::ActivationPolicy policy) override {
    Line line = effect("dock_policy");
    line["policy"] = policy == shell::ActivationPolicy::regular ? "regular" : "accessory";
    recorder_.write(line);
    return true;
  }
  bool unhide_application() override { return true; }
  std::optional<std::string> emit(std::optional<std::string_view> label, std::string_view event,
                                  std::string_view payload_json) override {
    if (auto error = recorder_.failure("emit")) return error;
    Line line;
    line["event"] = event;
    line["window"] = label.value_or("*");
    line["payload"] = Line::parse(payload_json, nullptr, false);
    recorder_.write(line);
    return std::nullopt;
  }
  bool post_to_main(std::function<void()> task) override {
    task();
    return true;
  }
  void exit_loop(int code) override {
    Line line = effect("quit");
    line["code"] = code;
    recorder_.write(line);
  }

private:
  template <class Change>
  bool act(std::string_view operation, std::string_view label, Change change) {
    const auto found = windows_.find(label);
    if (found == windows_.end() || recorder_.failure(operation)) return false;
    change(found->second);
    recorder_.write(effect(operation, label));
    return true;
  }
  bool paint(std::string_view operation, std::string_view label, context::Rgba colour) {
    if (recorder_.failure(operation)) return false;
    Line line = effect(operation, label);
    line["color"] = colour_value(colour);
    recorder_.write(line);
    return true;
  }

  Recorder& recorder_;
  std::map<std::string, WindowState, std::less<>> windows_;
  std::vector<std::string> order_;
  std::function<shell::windows::CloseAction(std::string_view, shell::windows::WindowEvent)> events_;
};

class Tray final : public shell::TrayHost {
public:
  explicit Tray(Recorder& recorder) : recorder_(recorder) {}

  std::optional<std::string> create_tray(const shell::TrayIconSpec& tray) override {
    if (auto error = recorder_.failure("tray")) return error;
    id_ = tray.id;
    return std::nullopt;
  }
  bool has_tray(std::string_view id) const override { return id_ && *id_ == id; }
  std::optional<std::string> set_tray_menu(std::string_view, const std::vector<shell::TrayEntry>& menu) override {
    if (auto error = recorder_.failure("tray_menu")) return error;
    Line line = effect("tray_menu");
    for (const auto& [id, key] : {std::pair{"autostart", "autostart"}, std::pair{"close-to-tray", "close_to_tray"},
                                  std::pair{"hide-dock-icon", "hide_dock_icon"}}) {
      for (const auto& entry : menu) {
        if (entry.id == id) line[key] = entry.checked;
      }
    }
    recorder_.write(line);
    return std::nullopt;
  }

private:
  Recorder& recorder_;
  std::optional<std::string> id_;
};

class Hotkeys final : public shell::shortcuts::HotkeyFacility {
public:
  explicit Hotkeys(Recorder& recorder) : recorder_(recorder) {}

  std::optional<std::string> enable() override { return recorder_.failure("hotkeys"); }
  std::optional<std::string> register_combination(const shell::shortcuts::Combination& combination) override {
    return record("grab_shortcut", combination);
  }
  std::optional<std::string> unregister_combination(const shell::shortcuts::Combination& combination) override {
    return record("release_shortcut", combination);
  }

private:
  std::optional<std::string> record(std::string_view operation, const shell::shortcuts::Combination& combination) {
    if (auto error = recorder_.failure(operation)) return error;
    Line line = effect(operation);
    line["shortcut"] = combination_text(combination);
    recorder_.write(line);
    return std::nullopt;
  }

  Recorder& recorder_;
};

class Autostart final : public shell::AutostartHost {
public:
  explicit Autostart(Recorder& recorder) : recorder_(recorder) {}

  std::optional<std::string> configure(std::vector<std::string>) override { return std::nullopt; }
  std::optional<std::string> enable() override { return set(true); }
  std::optional<std::string> disable() override { return set(false); }
  std::variant<bool, std::string> is_enabled() const override {
    if (auto error = recorder_.failure("autostart")) return *error;
    return enabled_;
  }

private:
  std::optional<std::string> set(bool enabled) {
    if (auto error = recorder_.failure("autostart")) return error;
    enabled_ = enabled;
    Line line = effect("autostart");
    line["enabled"] = enabled;
    recorder_.write(line);
    return std::nullopt;
  }

  Recorder& recorder_;
  bool enabled_ = false;
};

class Links final : public shell::LinkOpener {
public:
  explicit Links(Recorder& recorder) : recorder_(recorder) {}

  std::optional<std::string> open(std::string_view url) override {
    if (auto error = recorder_.failure("open_external")) return error;
    Line line = effect("open_external");
    line["url"] = url;
    recorder_.write(line);
    return std::nullopt;
  }

private:
  Recorder& recorder_;
};

/// The host has no main loop: delayed work (reveal fallback, warm-up, size saver) never runs.
class NoTimers final : public shell::Scheduler {
public:
  void after(std::chrono::milliseconds, std::function<void()>) override {}
};

}  // namespace

struct RecordingDesktop::Hooks {
  Hooks(const service::SavedState& saved, std::optional<shell::IconImage> icon, Sink sink)
      : recorder(std::move(sink)),
        windows(recorder),
        tray(recorder),
        hotkeys(recorder),
        registrar(hotkeys),
        autostart(recorder),
        links(recorder),
        preferences(saved),
        app(shell::DesktopHooks{windows, tray, hotkeys, registrar, autostart, links, preferences, timers},
            std::move(icon)) {
    windows.set_event_sink([this](std::string_view label, shell::windows::WindowEvent event) {
      return shell::windows::handle_window_event(app, label, event);
    });
  }

  Recorder recorder;
  Windows windows;
  Tray tray;
  Hotkeys hotkeys;
  shell::shortcuts::ShellRegistrar registrar;
  Autostart autostart;
  Links links;
  shell::StoredPreferencesPort preferences;
  NoTimers timers;
  shell::DesktopApp app;
};

RecordingDesktop::RecordingDesktop(const service::SavedState& saved, std::optional<shell::IconImage> icon, Sink sink)
    : hooks_(std::make_unique<Hooks>(saved, std::move(icon), std::move(sink))) {}

RecordingDesktop::~RecordingDesktop() = default;

void RecordingDesktop::start() {
  hooks_->recorder.muted = true;
  const std::string program = "tallora";
  const auto error = shell::startup::setup(hooks_->app, std::span(&program, 1));
  hooks_->recorder.muted = false;
  if (error) throw std::runtime_error("the desktop's setup failed: " + *error);
}

void RecordingDesktop::fail(const std::string& operation, std::string text) {
  hooks_->recorder.failures[operation] = std::move(text);
}

bool RecordingDesktop::exists(std::string_view label) const { return hooks_->windows.exists(label); }

bool RecordingDesktop::is_visible(std::string_view label) const { return hooks_->windows.visible(label); }

shell::DesktopApp& RecordingDesktop::app() { return hooks_->app; }

}  // namespace tallora::testing
