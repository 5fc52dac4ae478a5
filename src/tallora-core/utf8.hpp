// UTF-8 text: decoding with maximal ill-formed parts, encoding, validity, Unicode white space.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tallora {

struct DecodedCodePoint {
  char32_t value;
  /// Bytes used; for an ill-formed part, the length of its maximal prefix (at least 1).
  std::size_t length;
  bool ok;
};

/// Decodes the character that starts at byte `pos` (< text.size()). Overlong forms, surrogates,
/// values past U+10FFFF and truncated sequences are ill-formed.
DecodedCodePoint decode_utf8(std::string_view text, std::size_t pos) noexcept;

/// Decodes the character at `pos` and moves `pos` past it; nothing (and `pos` unchanged) when
/// the text ends there or the bytes are ill-formed.
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& pos) noexcept;

/// True when all of `bytes` is well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes) noexcept;

/// Appends the UTF-8 form of a scalar value.
void append_utf8(std::string& out, char32_t c);

/// `bytes` as UTF-8 text: each maximal ill-formed part becomes U+FFFD.
std::string utf8_lossy(std::string_view bytes);

/// Whether c has the Unicode White_Space property.
bool is_unicode_white_space(char32_t c) noexcept;

/// The text without Unicode white space at either end (ill-formed bytes are kept and stop the trim).
std::string_view trim_white_space(std::string_view text) noexcept;

}  // namespace tallora
