// The labels of the application's three windows: the one list that the window table, the
// grants and the desktop logic read.
#pragma once

#include <array>
#include <string_view>

namespace tallora::context {

inline constexpr std::string_view MAIN_WINDOW = "main";
inline constexpr std::string_view SETTINGS_WINDOW = "settings";
inline constexpr std::string_view WIDGET_WINDOW = "widget";

/// In the window table's order; a window's bit in a window set is 1 << its position here.
inline constexpr std::array<std::string_view, 3> WINDOW_LABELS = {MAIN_WINDOW, SETTINGS_WINDOW, WIDGET_WINDOW};

}  // namespace tallora::context
