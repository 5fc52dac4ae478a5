// The windowed application's setup step and the handlers of a second launch and of
// run events.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tallora::shell {

struct DesktopApp;

namespace startup {

/// The argument that keeps the main window hidden at start, is passed by the login entry,
/// and makes a second launch leave the windows alone.
inline constexpr std::string_view minimized_argument = "--minimized";

/// Installs the desktop integration in order: shortcut runtime, hot-key facility,
/// start-at-login facility, tray icon, reveal flag, dock policy, the hidden main window
/// with its reveal fallback (unless started minimized), the stored widget shortcut and
/// the widget warm-up. `arguments` are the process's own, program path included.
/// Answers the first failing step's message; no step is undone.
std::optional<std::string> setup(DesktopApp& app, std::span<const std::string> arguments);

/// A second launch with `arguments` reached the running instance: show the main window
/// unless it asks for a minimized start.
void on_second_instance(DesktopApp& app, std::span<const std::string> arguments);

enum class RunEvent : std::uint8_t { reopen, other };

/// The user activated the running application again: show the main window.
void on_run_event(DesktopApp& app, RunEvent event);

}  // namespace startup
}  // namespace tallora::shell
