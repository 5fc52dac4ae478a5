// The default window icon: the application's mark, rendered at build time.
#pragma once

#include <cstddef>
#include <span>

namespace tallora::context {

/// Side of the square icon in pixels.
inline constexpr std::size_t window_icon_side = 32;
/// Bytes of the icon: four per pixel.
inline constexpr std::size_t window_icon_bytes = window_icon_side * window_icon_side * 4;

/// The icon as 8-bit RGBA, rows top to bottom, straight (not premultiplied) alpha.
std::span<const unsigned char, window_icon_bytes> default_window_icon() noexcept;

}  // namespace tallora::context
