// The first stage of the expression language: text to tokens, and number literals to exact rationals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tallora-core/number.hpp"
#include "tallora-core/settings.hpp"
#include "tallora-core/utf8.hpp"

namespace tallora {

enum class TokenKind : std::uint8_t {
  Number,
  Ident,
  Plus,
  Minus,
  Star,
  Slash,
  Caret,
  Equals,
  LParen,
  RParen,
  Comma,
  End,
};

struct Token {
  TokenKind kind;
  /// Number: the normalised literal ("." as decimal point, no grouping, optional exponent);
  /// Ident: the name as written; empty for every other kind.
  std::string text;
  /// Character (Unicode scalar value) index of the token's first character; for End, the text's length.
  std::size_t position;

  friend bool operator==(const Token&, const Token&) = default;
};

/// Largest value allowed for (digits of a literal's mantissa) + |decimal exponent|.
inline constexpr std::uint64_t MAX_LITERAL_SCALE = 78900;

/// Splits UTF-8 text into tokens ending with an End token. Reads only `decimal_input` and the
/// locale's separators of `settings`. Throws CalcError::Parse for a character no rule accepts,
/// an exponent marker without digits, or text that is not valid UTF-8.
std::vector<Token> tokenize(std::string_view text, const CalculationSettings& settings);

namespace detail {
/// As tokenize, reading every character through the general scanner (tokenize takes ASCII text
/// byte by byte when the separators allow it); for tests that hold the two to the same result.
std::vector<Token> tokenize_by_scanner(std::string_view text, const CalculationSettings& settings);
}  // namespace detail

enum class LiteralStatus : std::uint8_t { Valid, Invalid, TooLarge };

/// Reads a normalised literal ("2.50e-1") or a constant's value text as an exact rational into
/// `out` (set only when Valid). TooLarge when its digits plus its absolute exponent exceed
/// MAX_LITERAL_SCALE, decided before any big-number work.
LiteralStatus read_number_literal(std::string_view text, Number& out);

/// As read_number_literal: nothing for text that is no valid literal; throws
/// CalcError::ExactTooLarge for a literal that is too large.
std::optional<Number> parse_number_literal(std::string_view text);

}  // namespace tallora
