// The page background colour a window is painted in.
#pragma once

#include <optional>
#include <string_view>

#include "context/window_spec.hpp"

namespace tallora::shell {

/// "#rrggbb" with ASCII hexadecimal digits of either case, exactly 7 bytes; opaque. None otherwise.
std::optional<context::Rgba> parse_hex_colour(std::string_view text);

}  // namespace tallora::shell
