// What one request may carry. A person types far less than these; they keep a pasted or hostile
// request from taking all memory, since each token of an expression costs the engine about 84
// bytes and every line of a document is kept with its result. The command line has the same
// bound on its expression.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tallora::service {

/// An expression (and the remembered `lastResult` text).
inline constexpr std::size_t MAX_EXPRESSION_CHARACTERS = 4'000'000;
/// All lines of a Line-mode document together.
inline constexpr std::size_t MAX_DOCUMENT_CHARACTERS = 4'000'000;
/// Lines of a document; those after the first 500 are kept but never evaluated.
inline constexpr std::size_t MAX_DOCUMENT_LINES = 100'000;

/// Characters (code points) of UTF-8 text.
std::size_t character_count(std::string_view utf8);

/// The message for an expression over its bound, or none.
std::optional<std::string> expression_bound_failure(std::string_view expression);
/// The message for a document over one of its bounds, or none.
std::optional<std::string> document_bound_failure(std::span<const std::string> lines);

}  // namespace tallora::service
