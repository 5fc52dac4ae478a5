// UTF-8 checks and conversions for process arguments and file paths.
#pragma once

#include <string>
#include <string_view>

namespace tallora::cli {

/// True when `bytes` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_utf8(std::string_view bytes) noexcept;

/// `bytes` as UTF-8 text: each maximal ill-formed part becomes U+FFFD.
std::string utf8_lossy(std::string_view bytes);

/// `text` without the Unicode white space (the White_Space property) at both ends; `text` must be UTF-8.
std::string_view trim_white_space(std::string_view text) noexcept;

}  // namespace tallora::cli
