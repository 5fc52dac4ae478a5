#include "shell/widget_shortcut.hpp"

#include <array>
#include <memory>
#include <utility>

#include "service/stored_preferences.hpp"
#include "shell/desktop_app.hpp"
#include "shell/window_layer.hpp"

namespace tallora::shell::shortcuts {

namespace {

std::string lower_ascii(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return lowered;
}

std::optional<std::uint8_t> modifier_for(std::string_view token) {
  static constexpr std::array<std::pair<std::string_view, std::uint8_t>, 11> modifiers{{
      {"alt", modifier::alt},
      {"option", modifier::alt},
      {"ctrl", modifier::control},
      {"control", modifier::control},
      {"shift", modifier::shift},
      {"cmd", modifier::super_key},
      {"command", modifier::super_key},
      {"meta", modifier::super_key},
      {"super", modifier::super_key},
      // On this platform the command-or-control modifier is Control.
      {"cmdorctrl", modifier::control},
      {"commandorcontrol", modifier::control},
  }};
  for (const auto& [name, bit] : modifiers) {
    if (token == name) {
      return bit;
    }
  }
  return std::nullopt;
}

std::optional<std::string> key_for(std::string_view token) {
  if (token.size() == 1 && token[0] >= 'a' && token[0] <= 'z') {
    return std::string("Key") + static_cast<char>(token[0] - 'a' + 'A');
  }
  if (token.size() == 1 && token[0] >= '0' && token[0] <= '9') {
    return std::string("Digit") + token[0];
  }
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> named{{
      {"tab", "Tab"},
      {"esc", "Escape"},
      {"escape", "Escape"},
      {"space", "Space"},
      {"enter", "Enter"},
      {"return", "Enter"},
      {"comma", "Comma"},
      {"slash", "Slash"},
      {"period", "Period"},
      {"backslash", "Backslash"},
  }};
  for (const auto& [name, code] : named) {
    if (token == name) {
      return std::string(code);
    }
  }
  return std::nullopt;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

ShortcutRuntime& runtime_of(DesktopApp& app) {
  if (!app.shortcut_runtime) {
    app.shortcut_runtime = std::make_unique<ShortcutRuntime>();
  }
  return *app.shortcut_runtime;
}

ShortcutError persistence_error(const std::optional<std::string>& still_active) {
  if (still_active) {
    return {ShortcutErrorKind::Persistence,
            "Tallora could not save the shortcut. " + display_label(*still_active) + " remains active."};
  }
  return {ShortcutErrorKind::Persistence, "Tallora could not save the shortcut. No shortcut was activated."};
}

FailureKind failure_kind(RegisterResult result) {
  return result == RegisterResult::in_use ? FailureKind::in_use : FailureKind::system_failure;
}

}  // namespace

std::optional<Combination> parse(std::string_view text) {
  Combination combination;
  bool has_key = false;
  std::size_t start = 0;
  while (true) {
    const auto end = text.find('+', start);
    const auto token = lower_ascii(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (auto bit = modifier_for(token)) {
      combination.modifiers = static_cast<std::uint8_t>(combination.modifiers | *bit);
    } else if (auto key = key_for(token); key && !has_key) {
      combination.key = std::move(*key);
      has_key = true;
    } else {
      return std::nullopt;  // empty, unknown, or a second key
    }
    if (end == std::string_view::npos) {
      break;
    }
    start = end + 1;
  }
  if (!has_key || combination.modifiers == 0) {
    return std::nullopt;
  }
  return combination;
}

std::string display_label(std::string_view text) {
  static constexpr std::string_view from = "CmdOrCtrl";
  static constexpr std::string_view to = "Ctrl";
  std::string label;
  std::size_t start = 0;
  for (auto found = text.find(from); found != std::string_view::npos; found = text.find(from, start)) {
    label.append(text.substr(start, found - start));
    label.append(to);
    start = found + from.size();
  }
  label.append(text.substr(start));
  return label;
}

ShortcutError registration_error(FailureKind kind, std::string_view text, const std::optional<std::string>& previous) {
  const std::string suffix = previous ? " " + display_label(*previous) + " is still active." : "";
  if (kind == FailureKind::in_use) {
    return {ShortcutErrorKind::Conflict, display_label(text) + " is already in use. Choose another shortcut." + suffix};
  }
  return {ShortcutErrorKind::System, "Tallora could not update the system shortcut." + suffix};
}

RegisterResult classify_failure(std::string_view facility_text) {
  const auto text = lower_ascii(facility_text);
  for (const std::string_view word : {"already", "registered", "hotkey", "in use"}) {
    if (contains(text, word)) {
      return RegisterResult::in_use;
    }
  }
  return RegisterResult::system_failure;
}

RegisterResult ShellRegistrar::register_shortcut(std::string_view text) {
  const auto combination = parse(text);
  if (!combination) {
    return RegisterResult::system_failure;
  }
  const auto failure = facility_.register_combination(*combination);
  return failure ? classify_failure(*failure) : RegisterResult::ok;
}

bool ShellRegistrar::unregister_shortcut(std::string_view text) {
  const auto combination = parse(text);
  return combination && !facility_.unregister_combination(*combination);
}

ShortcutStatus status(DesktopApp& app) {
  const auto preferences = app.preferences.load_or_default();
  auto& runtime = runtime_of(app);
  const std::lock_guard lock(runtime.mutex);
  return {preferences.widget_shortcut, preferences.widget_enabled,
          preferences.widget_enabled && runtime.active == preferences.widget_shortcut, runtime.last_error};
}

std::variant<ShortcutStatus, ShortcutCommandError> apply_widget_shortcut(DesktopApp& app, std::string_view shortcut,
                                                                         bool enabled) {
  const std::string text(shortcut);
  if (!service::is_valid_shortcut_text(text) || !parse(text)) {
    return ShortcutCommandError{ShortcutErrorKind::Invalid,
                                text + " is not a supported shortcut. Use at least one modifier and one key.",
                                status(app)};
  }
  const auto before = app.preferences.load_or_default();
  auto candidate = before;

  auto& runtime = runtime_of(app);
  const std::lock_guard lock(runtime.mutex);
  const auto old = runtime.active;
  std::optional<ShortcutError> error;
  std::optional<std::string> now_active;

  if (!enabled) {
    if (old && !app.registrar.unregister_shortcut(*old)) {
      error = registration_error(FailureKind::system_failure, *old, old);
    } else {
      candidate.widget_shortcut = text;
      candidate.widget_enabled = false;
      if (!app.preferences.save(candidate)) {
        if (old) {
          (void)app.registrar.register_shortcut(*old);
        }
        error = persistence_error(old);
      }
    }
  } else if (old != text) {
    if (auto registered = app.registrar.register_shortcut(text); registered != RegisterResult::ok) {
      error = registration_error(failure_kind(registered), text, old);
    } else {
      candidate.widget_shortcut = text;
      candidate.widget_enabled = true;
      if (!app.preferences.save(candidate)) {
        (void)app.registrar.unregister_shortcut(text);
        error = persistence_error(old);
      } else if (old && !app.registrar.unregister_shortcut(*old)) {
        (void)app.registrar.unregister_shortcut(text);
        error = ShortcutError{ShortcutErrorKind::System,
                              "Tallora could not finish replacing the shortcut. The previous shortcut remains active."};
      } else {
        now_active = text;
      }
    }
  } else {
    candidate.widget_shortcut = text;
    candidate.widget_enabled = true;
    if (!app.preferences.save(candidate)) {
      error = persistence_error(text);
    } else {
      now_active = text;
    }
  }

  if (!error) {
    runtime.active = std::move(now_active);
    runtime.last_error.reset();
    return ShortcutStatus{text, enabled, enabled, std::nullopt};
  }
  if (candidate.widget_shortcut != before.widget_shortcut || candidate.widget_enabled != before.widget_enabled) {
    (void)app.preferences.save(before);
  }
  const auto now = app.preferences.load_or_default();
  ShortcutStatus after{now.widget_shortcut, now.widget_enabled,
                       now.widget_enabled && runtime.active == now.widget_shortcut, std::nullopt};
  return ShortcutCommandError{error->kind, std::move(error->message), std::move(after)};
}

void register_stored_shortcut(DesktopApp& app) {
  const auto preferences = app.preferences.load_or_default();
  auto& runtime = runtime_of(app);
  const std::lock_guard lock(runtime.mutex);
  if (!preferences.widget_enabled) {
    return;
  }
  const auto registered = app.registrar.register_shortcut(preferences.widget_shortcut);
  if (registered == RegisterResult::ok) {
    runtime.active = preferences.widget_shortcut;
  } else {
    runtime.last_error = registration_error(failure_kind(registered), preferences.widget_shortcut, std::nullopt);
  }
}

void on_widget_shortcut(DesktopApp& app, HotkeyState state) {
  if (state == HotkeyState::released) {
    return;
  }
  (void)app.platform.post_to_main([&app] { (void)windows::show(app, context::WIDGET_WINDOW); });
}

}  // namespace tallora::shell::shortcuts
