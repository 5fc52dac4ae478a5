// The global shortcut that summons the widget: its grammar and labels, the registration
// with the platform's hot-key facility, and the two shortcut commands.
//
// Grammar of a shortcut text (tokens split at "+", ASCII letters compared in lower case,
// any order, each modifier counted once):
//   shortcut := token ("+" token)*       one key token and at least one modifier token
//   modifier := "alt" | "option" | "ctrl" | "control" | "shift"
//             | "cmd" | "command" | "meta" | "super"            (the Super key)
//             | "cmdorctrl" | "commandorcontrol"                (Control)
//   key      := letter | digit | "tab" | "esc" | "escape" | "space" | "enter" | "return"
//             | "comma" | "slash" | "period" | "backslash"
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "shell/shortcut_status.hpp"

namespace tallora::shell {

struct DesktopApp;

namespace shortcuts {

/// Modifier bits of a parsed shortcut.
namespace modifier {
inline constexpr std::uint8_t alt = 1U << 0U;
inline constexpr std::uint8_t control = 1U << 1U;
inline constexpr std::uint8_t shift = 1U << 2U;
inline constexpr std::uint8_t super_key = 1U << 3U;
}  // namespace modifier

/// A modifier-plus-key combination; `key` is a UI Events code ("KeyA", "Digit0", "Space").
struct Combination {
  std::uint8_t modifiers = 0;
  std::string key;
  friend bool operator==(const Combination&, const Combination&) = default;
};

/// The combination a text names, or none when it is not a supported shortcut.
std::optional<Combination> parse(std::string_view text);

/// The text shown to the user: every "CmdOrCtrl" reads "Ctrl" on this platform.
std::string display_label(std::string_view text);

using shell::ShortcutCommandError;
using shell::ShortcutError;
using shell::ShortcutErrorKind;
using shell::ShortcutStatus;

/// What is registered with the system, and the start-up registration's failure.
/// One mutex guards both members.
struct ShortcutRuntime {
  std::mutex mutex;
  std::optional<std::string> active;        ///< the text as it was registered
  std::optional<ShortcutError> last_error;  ///< cleared by the first successful apply
};

enum class RegisterResult : std::uint8_t { ok, in_use, system_failure };
enum class FailureKind : std::uint8_t { in_use, system_failure };

/// The error for a failed registration of `text`, naming `previous` as still active.
ShortcutError registration_error(FailureKind kind, std::string_view text, const std::optional<std::string>& previous);

/// Registers and unregisters shortcut texts with the system.
class Registrar {
public:
  virtual ~Registrar() = default;
  virtual RegisterResult register_shortcut(std::string_view text) = 0;
  /// False on failure.
  virtual bool unregister_shortcut(std::string_view text) = 0;
};

/// The platform's hot-key facility: grabs combinations and reports their presses.
/// Called on the main thread; a failure answers the facility's text.
class HotkeyFacility {
public:
  virtual ~HotkeyFacility() = default;
  /// Makes the facility ready; a failure's text, or none.
  virtual std::optional<std::string> enable() = 0;
  virtual std::optional<std::string> register_combination(const Combination& combination) = 0;
  virtual std::optional<std::string> unregister_combination(const Combination& combination) = 0;
};

/// Sorts a facility's failure text: "in use" when it says the key is taken.
RegisterResult classify_failure(std::string_view facility_text);

/// The registrar over the platform's hot-key facility.
class ShellRegistrar final : public Registrar {
public:
  explicit ShellRegistrar(HotkeyFacility& facility) : facility_(facility) {}
  RegisterResult register_shortcut(std::string_view text) override;
  bool unregister_shortcut(std::string_view text) override;

private:
  HotkeyFacility& facility_;
};

/// `widget_shortcut_status`: the preferences and what is registered.
ShortcutStatus status(DesktopApp& app);

/// `apply_widget_shortcut`: registers, releases and saves in step, undoing its own steps
/// when a later one fails.
std::variant<ShortcutStatus, ShortcutCommandError> apply_widget_shortcut(DesktopApp& app, std::string_view shortcut,
                                                                         bool enabled);

/// The start-up registration of the stored shortcut; failures wait in the runtime.
void register_stored_shortcut(DesktopApp& app);

/// The hot-key event handler: a press posts a task that shows the widget.
enum class HotkeyState : std::uint8_t { pressed, released };
void on_widget_shortcut(DesktopApp& app, HotkeyState state);

}  // namespace shortcuts
}  // namespace tallora::shell
