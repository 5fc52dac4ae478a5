// The second stage of the expression language: tokens to an expression tree.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "tallora-core/ast.hpp"
#include "tallora-core/errors.hpp"
#include "tallora-core/settings.hpp"
#include "tallora-core/tokenizer.hpp"
#include "tallora-core/value.hpp"

namespace tallora {

/// Deepest nesting of brackets, signs and powers the parser accepts. It keeps the recursion of
/// parsing and evaluating well inside a 512 KiB thread stack.
inline constexpr std::size_t MAX_NESTING_DEPTH = 256;

namespace detail {
inline constexpr std::string_view implicit_multiplication_message =
    "Expected an operator; implicit multiplication is not supported";
}

/// One attempt at parsing a token list. Every failure throws CalcError.
class Parser {
public:
  /// `tokens` must end with an End token; `tokens` and `context` must outlive the parser.
  /// `mode` is ParsingMode::Strict or ParsingMode::Implicit (juxtaposition multiplies);
  /// `auto_attempt` is true when this parse is one attempt of ParsingMode::Auto.
  Parser(const std::vector<Token>& tokens, const Context& context, ParsingMode mode, bool auto_attempt) noexcept;

  /// A conversion followed by the end of the tokens.
  ExprPtr parse_statement();
  /// One expression with an optional trailing `to` and unit name.
  ExprPtr parse_conversion();
  /// Operators whose left binding power is at least `min_power`, by precedence climbing.
  ExprPtr parse_binary(int min_power);
  /// Fails unless the current token is End.
  void expect_end();
  /// Steps over the current token when it has `kind`, else fails with `message` at its position.
  void expect(TokenKind kind, std::string_view message);

  const Token& current() const noexcept { return tokens_[index_]; }
  /// Steps over the current token (never past End).
  void advance() noexcept;

private:
  [[noreturn]] static void fail(std::string_view message, std::size_t position);
  [[noreturn]] static void fail_too_deep(std::size_t position);
  void enter_level(std::size_t position);
  void leave_level() noexcept { --depth_; }

  ExprPtr parse_primary(int min_power);
  ExprPtr parse_number();
  ExprPtr parse_call();
  ExprPtr parse_signed();
  ExprPtr parse_group();
  ExprPtr parse_temperature(ExprPtr quantity);
  bool name_multiplies_group(std::string_view name) const;

  const std::vector<Token>& tokens_;
  std::size_t index_ = 0;
  const Context& context_;
  bool implicit_;
  bool auto_;
  std::size_t depth_ = 0;
};

/// Runs `attempt(parser)` as the parsing mode says: once for strict or implicit; for auto, strict
/// first and then implicit, answering the strict failure when both fail, unless that failure is
/// the implicit-multiplication error.
template <typename Attempt>
auto parse_by_mode(const std::vector<Token>& tokens, ParsingMode mode, const Context& context, Attempt&& attempt) {
  if (mode != ParsingMode::Auto) {
    Parser parser(tokens, context, mode, false);
    return attempt(parser);
  }
  try {
    Parser strict(tokens, context, ParsingMode::Strict, true);
    return attempt(strict);
  } catch (const CalcError& strict_error) {
    try {
      Parser implicit(tokens, context, ParsingMode::Implicit, true);
      return attempt(implicit);
    } catch (const CalcError&) {
      if (strict_error.kind() == CalcError::Kind::Parse &&
          strict_error.parse_message() == detail::implicit_multiplication_message)
        throw;
      throw strict_error;
    }
  }
}

/// Tokenizes `text` and parses one statement by the settings' parsing mode.
ExprPtr parse_input(std::string_view text, const CalculationSettings& settings, const Context& context);

}  // namespace tallora
