// The records of the widget-shortcut commands, as the pages receive them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tallora::shell {

enum class ShortcutErrorKind : std::uint8_t { Conflict, Invalid, System, Persistence };

/// "conflict", "invalid", "system" or "persistence".
std::string_view shortcut_error_kind_name(ShortcutErrorKind kind);

struct ShortcutError {
  ShortcutErrorKind kind = ShortcutErrorKind::System;
  std::string message;

  friend bool operator==(const ShortcutError&, const ShortcutError&) = default;
};

/// The answer of both shortcut commands.
struct ShortcutStatus {
  /// The shortcut text of the preferences.
  std::string shortcut;
  /// `widget_enabled` of the preferences.
  bool enabled = false;
  /// Enabled, and exactly this text is registered with the system.
  bool active = false;
  std::optional<ShortcutError> error;

  friend bool operator==(const ShortcutStatus&, const ShortcutStatus&) = default;
};

/// The rejection of `apply_widget_shortcut`.
struct ShortcutCommandError {
  ShortcutErrorKind kind = ShortcutErrorKind::System;
  std::string message;
  ShortcutStatus status;

  friend bool operator==(const ShortcutCommandError&, const ShortcutCommandError&) = default;
};

/// Compact JSON: {"shortcut","enabled","active","error"} with `error` null or {"kind","message"}.
std::string to_json(const ShortcutStatus& status);
/// Compact JSON: {"kind","message","status"}.
std::string to_json(const ShortcutCommandError& error);

}  // namespace tallora::shell
