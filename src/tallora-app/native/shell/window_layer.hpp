// The window layer: the three windows made on demand from the window table, shown,
// hidden and focused; the one automatic reveal of the main window; the widget warm-up;
// the close policy; the window commands the pages call.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "context/window_labels.hpp"
#include "shell/window_platform.hpp"

namespace tallora::shell {

struct DesktopApp;

namespace windows {

/// Delay of the reveal fallback and of the widget warm-up.
inline constexpr std::chrono::milliseconds reveal_fallback_delay{1500};
inline constexpr std::chrono::milliseconds widget_warmup_delay{1500};

/// An operation's failure message, or none on success.
using MaybeError = std::optional<std::string>;

/// The inner size the window `label` is made at: the stored size for the main window, none for
/// the row's own size.
std::optional<LogicalSize> creation_size(const DesktopApp& app, std::string_view label);
/// Makes the window from its row unless it exists; the main window takes the stored size.
MaybeError ensure(DesktopApp& app, std::string_view label);
/// Claims the reveal, makes the window if needed, sets the activation policy, shows,
/// unminimizes and focuses it.
MaybeError show(DesktopApp& app, std::string_view label);
/// Claims the reveal, hides an existing window and applies the dock policy.
MaybeError hide(DesktopApp& app, std::string_view label);
/// Makes the widget if needed and centres it, hidden.
MaybeError prepare_widget(DesktopApp& app);
/// True for the first caller only; false before the flag is placed.
bool claim_reveal(DesktopApp& app);
/// Starts the reveal fallback for the window `label`.
void install(DesktopApp& app, std::string label);
/// Starts the widget warm-up.
void schedule_widget_warmup(DesktopApp& app);

enum class WindowEvent : std::uint8_t { resized, close_requested, destroyed, other };
enum class CloseAction : std::uint8_t { proceed, prevent };

/// Size saving and the close policy, for every event of every window. Answers whether a
/// close request must be prevented (the window has then been hidden instead). The main
/// window closing for good ends the application with status 0.
CloseAction handle_window_event(DesktopApp& app, std::string_view label, WindowEvent event);

// Commands of the pages.

/// `frontend_ready`: the main page has booted; reveals the main window unless something
/// claimed the reveal before.
void frontend_ready(DesktopApp& app);
/// `center_widget`: centres an existing widget; creates nothing.
MaybeError center_widget(DesktopApp& app);
/// "plugin:window|close": asks the calling window to close; the close policy decides.
MaybeError close(DesktopApp& app, std::string_view label);
/// "plugin:window|start_dragging": moves the calling window with the pressed pointer.
MaybeError start_dragging(DesktopApp& app, std::string_view label);

}  // namespace windows
}  // namespace tallora::shell
