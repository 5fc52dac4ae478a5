// Which window may call which command: grants by exact window label, fixed at build time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "context/window_labels.hpp"

namespace tallora::context {

/// The window set of one label: exact, case-sensitive; an unknown label is NO_WINDOW.
constexpr std::uint8_t window_bit(std::string_view label) {
  for (std::size_t position = 0; position < WINDOW_LABELS.size(); ++position) {
    if (WINDOW_LABELS[position] == label) return static_cast<std::uint8_t>(1U << position);
  }
  return 0;
}

/// A set of windows of the window table, one bit per label.
enum WindowSet : std::uint8_t {
  NO_WINDOW = 0,
  MAIN = window_bit(MAIN_WINDOW),
  SETTINGS = window_bit(SETTINGS_WINDOW),
  WIDGET = window_bit(WIDGET_WINDOW),
};

/// The grants of the application context, read from the shell's command table. A name that is
/// not a command is granted to no window; there are no wildcards, deny entries or scopes.
/// Immutable; read from any thread without locks.
class PermissionTable {
public:
  /// The windows granted one command name (NO_WINDOW for a name that is no command).
  using GrantedWindows = std::uint8_t (*)(std::string_view command);

  constexpr explicit PermissionTable(GrantedWindows granted) : granted_(granted) {}

  /// Whether the window with this label may call the command with this name. Names and
  /// labels match exactly. Whether the page comes from the application's own origin is the
  /// caller's question.
  bool allows(std::string_view window, std::string_view command) const {
    const std::uint8_t bit = window_bit(window);
    return bit != NO_WINDOW && (granted_(command) & bit) != 0;
  }

private:
  GrantedWindows granted_;
};

}  // namespace tallora::context
