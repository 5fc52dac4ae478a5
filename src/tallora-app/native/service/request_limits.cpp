/*
 * Measures requests against the bounds in request_limits.hpp, counting characters as UTF-8 code
 * points; each check answers a ready-made message or nothing.
 */
#include "service/request_limits.hpp"

namespace tallora::service {

// Ties the numbers written in the messages to the constants, so changing a bound stops the build
// until the text matches.
static_assert(MAX_EXPRESSION_CHARACTERS == 4'000'000 && MAX_DOCUMENT_CHARACTERS == 4'000'000 &&
                  MAX_DOCUMENT_LINES == 100'000,
              "the messages below name the bounds");

std::size_t character_count(std::string_view utf8) {
  std::size_t count = 0;
  for (const char byte : utf8) {
    // Counts each byte that is not a continuation byte (10xxxxxx): "é" takes two bytes and counts
    // as one. Malformed UTF-8 is still counted, never rejected.
    if ((static_cast<unsigned char>(byte) & 0xC0U) != 0x80U) ++count;
  }
  return count;
}

std::optional<std::string> expression_bound_failure(std::string_view expression) {
  // Bytes bound characters from above: most inputs never need counting.
  if (expression.size() <= MAX_EXPRESSION_CHARACTERS || character_count(expression) <= MAX_EXPRESSION_CHARACTERS) {
    return std::nullopt;
  }
  return "This expression is longer than 4,000,000 characters. Shorten it and try again.";
}

std::optional<std::string> document_bound_failure(std::span<const std::string> lines) {
  if (lines.size() > MAX_DOCUMENT_LINES) {
    return "This document has more than 100,000 lines. Split it into smaller documents and try again.";
  }
  std::size_t characters = 0;
  for (const std::string& line : lines) {
    characters += character_count(line);
    // Stops at the first line that takes the running total over the bound, so a huge document is
    // not counted in full.
    if (characters > MAX_DOCUMENT_CHARACTERS) {
      return "This document is longer than 4,000,000 characters. Split it into smaller documents and try again.";
    }
  }
  return std::nullopt;
}

}  // namespace tallora::service
