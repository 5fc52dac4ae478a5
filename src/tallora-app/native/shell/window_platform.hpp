// The window operations the desktop logic asks of the platform: windows by label, the
// activation policy, events to pages and the main loop. The GTK desktop implements them; the
// headless host and the tests use an in-memory stand-in.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/window_spec.hpp"

namespace tallora::shell {

/// A window's inner size in logical pixels.
struct LogicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const LogicalSize&, const LogicalSize&) = default;
};

/// A window's inner size in device pixels.
struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

/// What the window layer reads of a window-table row.
struct WindowRowLimits {
  std::optional<double> min_width;   ///< logical pixels, none when the row sets no minimum
  std::optional<double> min_height;  ///< logical pixels, none when the row sets no minimum
};

/// Why a window could not be made from its row.
enum class CreateFailure : std::uint8_t {
  prepare,  ///< the row cannot be turned into a window configuration
  create,   ///< the platform refused to make the window
};

/// How the application presents itself: with taskbar entries, or only in the tray.
enum class ActivationPolicy : std::uint8_t { regular, accessory };

/// Window primitives, addressed by label. Every call may come from any thread; the
/// implementation carries it out on the main thread. A query answers none when it fails.
class WindowPlatform {
public:
  virtual ~WindowPlatform() = default;

  /// The row of the window table with this label, or none.
  virtual std::optional<WindowRowLimits> window_row(std::string_view label) const = 0;
  virtual bool window_exists(std::string_view label) const = 0;
  /// Labels of the existing windows, in creation order.
  virtual std::vector<std::string> window_labels() const = 0;
  /// Makes the window from its row, hidden; `inner_size` replaces the row's size when given.
  virtual std::optional<CreateFailure> create_window(std::string_view label, std::optional<LogicalSize> inner_size) = 0;

  virtual bool show_window(std::string_view label) = 0;
  virtual bool hide_window(std::string_view label) = 0;
  virtual bool unminimize_window(std::string_view label) = 0;
  virtual bool focus_window(std::string_view label) = 0;
  virtual bool focus_web_view(std::string_view label) = 0;
  virtual bool center_window(std::string_view label) = 0;
  /// Asks the window to close, as its frame's close button does: the close policy decides.
  virtual bool close_window(std::string_view label) = 0;
  /// Starts moving the window with the pointer that is pressed in it.
  virtual bool start_dragging(std::string_view label) = 0;
  /// Whether the label names a window that holds exactly one web view under the same label.
  virtual bool has_web_view(std::string_view label) const = 0;
  virtual bool set_window_background(std::string_view label, context::Rgba colour) = 0;
  virtual bool set_web_view_background(std::string_view label, context::Rgba colour) = 0;

  virtual std::optional<bool> is_visible(std::string_view label) const = 0;
  virtual std::optional<bool> is_minimized(std::string_view label) const = 0;
  virtual std::optional<bool> is_maximized(std::string_view label) const = 0;
  virtual std::optional<double> scale_factor(std::string_view label) const = 0;
  virtual std::optional<PhysicalSize> inner_size(std::string_view label) const = 0;

  virtual bool set_activation_policy(ActivationPolicy policy) = 0;
  virtual bool unhide_application() = 0;

  /// Sends an event to the window `label`, or to every window when `label` is none.
  /// `payload_json` is a JSON text. Answers the failure's text, or none.
  virtual std::optional<std::string> emit(std::optional<std::string_view> label, std::string_view event,
                                          std::string_view payload_json) = 0;

  /// Runs `task` on the main thread later; false when it cannot be queued.
  virtual bool post_to_main(std::function<void()> task) = 0;
  /// Ends the event loop; the process then exits with `code`.
  virtual void exit_loop(int code) = 0;
};

}  // namespace tallora::shell
