// The window table: one row per window the application can open, made on demand by label.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "context/window_labels.hpp"

namespace tallora::context {

/// An 8-bit colour with straight alpha.
struct Rgba {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 255;

  friend bool operator==(const Rgba&, const Rgba&) = default;
};

/// One row of the window table. Members carry the names of the shell's window
/// configuration keys; sizes are logical pixels.
struct WindowSpec {
  std::string_view label;
  /// The page, relative to the application's own origin.
  std::string_view url;
  std::string_view title;
  double width = 0;
  double height = 0;
  std::optional<double> minWidth;
  std::optional<double> minHeight;
  std::optional<double> maxWidth;
  std::optional<double> maxHeight;
  std::optional<double> x;
  std::optional<double> y;
  /// Made when the application starts.
  bool create = false;
  /// Shown as soon as it is made.
  bool visible = false;
  bool resizable = true;
  /// Takes the focus when it is made.
  bool focus = true;
  bool transparent = false;
  /// Title bar and frame.
  bool decorations = true;
  bool alwaysOnTop = false;
  bool skipTaskbar = false;
  bool shadow = true;
  std::optional<Rgba> backgroundColor;
  bool center = false;
  bool dragDropEnabled = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool focusable = true;
  bool fullscreen = false;
  bool maximized = false;
  bool alwaysOnBottom = false;
  bool visibleOnAllWorkspaces = false;
  bool contentProtected = false;
  bool hiddenTitle = false;
  bool acceptFirstMouse = false;
  bool incognito = false;
};

/// The light page background, so a window paints in its page's colour before the page loads.
inline constexpr Rgba PAGE_BACKGROUND{0xf7, 0xf4, 0xed, 255};

namespace detail {

constexpr WindowSpec main_window() {
  WindowSpec row;
  row.label = MAIN_WINDOW;
  row.url = "index.html";
  row.title = "Tallora";
  row.width = 1180;
  row.height = 860;
  row.minWidth = 320;
  row.minHeight = 520;
  row.backgroundColor = PAGE_BACKGROUND;
  return row;
}

constexpr WindowSpec settings_window() {
  WindowSpec row;
  row.label = SETTINGS_WINDOW;
  row.url = "settings.html";
  row.title = "Tallora Settings";
  row.width = 900;
  row.height = 720;
  row.minWidth = 360;
  row.minHeight = 480;
  row.backgroundColor = PAGE_BACKGROUND;
  return row;
}

// The widget's page draws its own rounded card: no frame, shadow or background.
constexpr WindowSpec widget_window() {
  WindowSpec row;
  row.label = WIDGET_WINDOW;
  row.url = "widget.html";
  row.title = "Tallora Widget";
  row.width = 460;
  row.height = 168;
  row.resizable = false;
  row.focus = false;
  row.transparent = true;
  row.decorations = false;
  row.alwaysOnTop = true;
  row.skipTaskbar = true;
  row.shadow = false;
  return row;
}

}  // namespace detail

/// The three rows, in the order of WINDOW_LABELS. None is made at start or shown when made.
inline constexpr std::array<WindowSpec, WINDOW_LABELS.size()> WINDOW_TABLE = {
    detail::main_window(),
    detail::settings_window(),
    detail::widget_window(),
};
static_assert([] {
  for (std::size_t row = 0; row < WINDOW_TABLE.size(); ++row) {
    if (WINDOW_TABLE[row].label != WINDOW_LABELS[row]) return false;
  }
  return true;
}());

/// The row with exactly this label, or null.
constexpr const WindowSpec* window_spec(std::string_view label) {
  for (const WindowSpec& row : WINDOW_TABLE) {
    if (row.label == label) return &row;
  }
  return nullptr;
}

}  // namespace tallora::context
