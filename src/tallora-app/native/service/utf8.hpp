// UTF-8 text: validation and stepping through code points.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tallora::service {

/// Decodes the code point that starts at `pos` and moves `pos` past it; nullopt (and `pos`
/// unchanged) for an ill-formed sequence: overlong forms, surrogates, values past U+10FFFF.
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& pos) noexcept;

/// True when all of `bytes` is well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes) noexcept;

/// Appends the UTF-8 form of a scalar value.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace tallora::service
