// Grammar, by precedence climbing over binding powers (left, right):
//
//   statement   = [ assignment ] conversion End              -- an assignment only in documents
//   assignment  = name "="                                   -- a name that is not reserved
//   conversion  = binary(0) [ "to" unit-name ]
//   binary(p)   = primary { operator binary(right power)     -- operators whose left power >= p
//                         | juxtaposed binary(4) }           -- implicit mode only, when p <= 3
//   primary     = number [temperature]                       -- temperature only when p = 0
//               | call | name
//               | sign binary(9) [temperature]               -- temperature when the operand is a number
//               | group [temperature]                        -- temperature when it holds a (signed) number
//   call        = name "(" [ binary(0) { "," binary(0) } ] ")"
//   group       = "(" binary(0) ")"
//   temperature = affine-unit-name                           -- "C" or "F"
//
//   operator    = "+" | "-" (1, 2)  |  "*" | "/" (3, 4)  |  "^" (7, 7)
//   juxtaposed  = a number, "(" or a name other than "to"   (3, 4)
//
// Groups, calls, signs and powers each open one nesting level; at most MAX_NESTING_DEPTH.
//
// The automatic mode parses strictly first and, when that fails, again with juxtaposition. A failed
// attempt is a value (ParseFailure), not an exception: the rules below answer nullptr once they have
// recorded the failure, and every caller passes that straight up.

#include "tallora-core/parser.hpp"

#include <string>

#include "tallora-core/builtins.hpp"
#include "tallora-core/constants.hpp"
#include "tallora-core/units.hpp"

namespace tallora {

namespace {

using Problem = ParseFailure::Problem;

constexpr int unary_power = 9;
constexpr int juxtaposition_left_power = 3;
constexpr int juxtaposition_right_power = 4;

struct OperatorPowers {
  BinaryOp op;
  int left;
  int right;
};

std::optional<OperatorPowers> binary_operator(TokenKind kind) {
  switch (kind) {
    case TokenKind::Plus: return OperatorPowers{BinaryOp::Add, 1, 2};
    case TokenKind::Minus: return OperatorPowers{BinaryOp::Subtract, 1, 2};
    case TokenKind::Star: return OperatorPowers{BinaryOp::Multiply, 3, 4};
    case TokenKind::Slash: return OperatorPowers{BinaryOp::Divide, 3, 4};
    case TokenKind::Caret: return OperatorPowers{BinaryOp::Power, 7, 7};
    default: return std::nullopt;
  }
}

bool is_ident(const Token& token, std::string_view name) {
  return token.kind == TokenKind::Ident && token.text == name;
}

bool is_affine_unit(std::string_view name) {
  const UnitDefinition* unit = unit_by_name(name);
  return unit != nullptr && unit->is_affine();
}

bool is_number_node(const Expr& e) { return std::holds_alternative<node::Number>(e.node); }

bool is_signed_number_node(const Expr& e) {
  const auto* unary = std::get_if<node::Unary>(&e.node);
  return unary != nullptr && is_number_node(*unary->operand);
}

// One attempt at parsing the tokens from `start` on, in one mode.
class Parser {
public:
  Parser(const std::vector<Token>& tokens, std::size_t start, const Context& context, ExprArena& arena, bool implicit,
         bool auto_attempt) noexcept
      : tokens_(tokens), index_(start), context_(context), arena_(arena), implicit_(implicit), auto_(auto_attempt) {}

  /// A conversion followed by End; nullptr when the parse failed (see failure()).
  ExprPtr statement();
  const ParseFailure& failure() const noexcept { return failure_; }

private:
  const Token& current() const noexcept { return tokens_[index_]; }
  // Steps over the current token (never past End).
  void advance() noexcept {
    if (current().kind != TokenKind::End) ++index_;
  }
  std::nullptr_t fail(Problem problem, std::size_t position, std::string_view name = {}) noexcept {
    failure_ = ParseFailure{problem, position, name};
    return nullptr;
  }
  // Steps over the current token when it has `kind`, else records `problem` at its position.
  bool expect(TokenKind kind, Problem problem) noexcept;
  bool enter_level(std::size_t position) noexcept;
  void leave_level() noexcept { --depth_; }

  ExprPtr conversion();
  ExprPtr binary(int min_power);
  ExprPtr primary(int min_power);
  ExprPtr number();
  ExprPtr call();
  ExprPtr signed_operand();
  ExprPtr group();
  ExprPtr temperature(ExprPtr quantity);
  bool name_multiplies_group(std::string_view name) const;

  const std::vector<Token>& tokens_;
  std::size_t index_;
  const Context& context_;
  ExprArena& arena_;
  bool implicit_;
  bool auto_;
  std::size_t depth_ = 0;
  ParseFailure failure_{Problem::ExpectedOperand, 0, {}};
};

bool Parser::expect(TokenKind kind, Problem problem) noexcept {
  if (current().kind != kind) {
    fail(problem, current().position);
    return false;
  }
  advance();
  return true;
}

// A failed parse is dropped whole, so the level count needs no unwinding on failures.
bool Parser::enter_level(std::size_t position) noexcept {
  if (depth_ == MAX_NESTING_DEPTH) {
    fail(Problem::TooDeep, position);
    return false;
  }
  ++depth_;
  return true;
}

ExprPtr Parser::statement() {
  ExprPtr expr = conversion();
  if (!expr) return nullptr;
  switch (current().kind) {
    case TokenKind::End: return expr;
    case TokenKind::Equals: return fail(Problem::AssignmentOutsideDocument, current().position);
    default: return fail(Problem::ImplicitMultiplication, current().position);
  }
}

ExprPtr Parser::conversion() {
  ExprPtr expr = binary(0);
  if (!expr || !is_ident(current(), "to")) return expr;
  advance();
  if (current().kind != TokenKind::Ident) return fail(Problem::ExpectedUnit, current().position);
  const Token& unit = current();
  advance();
  if (unit_by_name(unit.text) == nullptr) return fail(Problem::UnknownUnit, unit.position, unit.text);
  return arena_.make<node::Convert>(expr, unit.text);
}

ExprPtr Parser::binary(int min_power) {
  ExprPtr lhs = primary(min_power);
  if (!lhs) return nullptr;
  for (;;) {
    const Token& token = current();
    const bool juxtaposed =
        token.kind == TokenKind::Number || token.kind == TokenKind::LParen || token.kind == TokenKind::Ident;
    if (implicit_ && juxtaposed) {
      if (is_ident(token, "to") || min_power > juxtaposition_left_power) return lhs;
      ExprPtr rhs = binary(juxtaposition_right_power);
      if (!rhs) return nullptr;
      lhs = arena_.make<node::Binary>(BinaryOp::Multiply, lhs, rhs);
      continue;
    }
    const auto op = binary_operator(token.kind);
    if (!op || op->left < min_power) return lhs;
    // Right operands of "^" chain to the right, so each one nests a level.
    const bool nests = op->op == BinaryOp::Power;
    if (nests && !enter_level(token.position)) return nullptr;
    advance();
    ExprPtr rhs = binary(op->right);
    if (!rhs) return nullptr;
    if (nests) leave_level();
    lhs = arena_.make<node::Binary>(op->op, lhs, rhs);
  }
}

ExprPtr Parser::primary(int min_power) {
  ExprPtr expr;
  switch (current().kind) {
    case TokenKind::Number:
      expr = number();
      if (!expr) return nullptr;
      break;
    case TokenKind::Ident:
      // An Ident is never the last token: End is.
      if (tokens_[index_ + 1].kind == TokenKind::LParen && !name_multiplies_group(current().text)) return call();
      expr = arena_.make<node::Name>(current().text);
      advance();
      return expr;
    case TokenKind::Plus:
    case TokenKind::Minus:
      expr = signed_operand();
      if (!expr) return nullptr;
      if (!is_number_node(*std::get<node::Unary>(expr->node).operand)) return expr;
      break;
    case TokenKind::LParen:
      expr = group();
      if (!expr) return nullptr;
      if (!is_number_node(*expr) && !is_signed_number_node(*expr)) return expr;
      break;
    default: return fail(Problem::ExpectedOperand, current().position);
  }
  return min_power == 0 ? temperature(expr) : expr;
}

ExprPtr Parser::number() {
  const Token& token = current();
  Number value;
  switch (read_number_literal(token.text, value)) {
    case LiteralStatus::Valid: break;
    case LiteralStatus::Invalid: return fail(Problem::InvalidNumber, token.position);
    case LiteralStatus::TooLarge: return fail(Problem::ExactTooLarge, token.position);
  }
  advance();
  return arena_.make<node::Number>(std::move(value));
}

// In an auto attempt, a built-in value or a variable before "(" is a factor, not a call.
bool Parser::name_multiplies_group(std::string_view name) const {
  if (!auto_ || is_function_name(name)) return false;
  return builtin_value(name) != nullptr || unit_by_name(name) != nullptr || scientific_constant(name) != nullptr ||
         context_.find(name) != context_.end();
}

ExprPtr Parser::call() {
  std::string name = current().text;
  advance();
  if (!enter_level(current().position)) return nullptr;
  advance();  // the "("
  std::vector<ExprPtr> args;
  if (current().kind != TokenKind::RParen) {
    for (;;) {
      ExprPtr arg = binary(0);
      if (!arg) return nullptr;
      args.push_back(arg);
      if (current().kind != TokenKind::Comma) break;
      advance();
    }
  }
  if (!expect(TokenKind::RParen, Problem::UnclosedCall)) return nullptr;
  leave_level();
  return arena_.make<node::Call>(std::move(name), std::move(args));
}

ExprPtr Parser::signed_operand() {
  if (!enter_level(current().position)) return nullptr;
  const UnarySign sign = current().kind == TokenKind::Plus ? UnarySign::Plus : UnarySign::Minus;
  advance();
  ExprPtr operand = binary(unary_power);
  if (!operand) return nullptr;
  leave_level();
  return arena_.make<node::Unary>(sign, operand);
}

ExprPtr Parser::group() {
  if (!enter_level(current().position)) return nullptr;
  advance();
  ExprPtr content = binary(0);
  if (!content || !expect(TokenKind::RParen, Problem::UnclosedGroup)) return nullptr;
  leave_level();
  return content;
}

ExprPtr Parser::temperature(ExprPtr quantity) {
  if (current().kind != TokenKind::Ident || !is_affine_unit(current().text)) return quantity;
  std::string unit = current().text;
  advance();
  return arena_.make<node::AffineQuantity>(quantity, std::move(unit));
}

// The expression of a statement from `start` on, by the parsing mode. Auto: strict first, then
// implicit; when both fail, the strict failure, unless it is the implicit-multiplication one.
ExprPtr parse_by_mode(const std::vector<Token>& tokens, std::size_t start, ParsingMode mode, const Context& context,
                      ExprArena& arena) {
  if (mode != ParsingMode::Auto) {
    Parser parser(tokens, start, context, arena, mode == ParsingMode::Implicit, false);
    ExprPtr expr = parser.statement();
    if (!expr) throw parser.failure().error();
    return expr;
  }
  Parser strict(tokens, start, context, arena, false, true);
  if (ExprPtr expr = strict.statement()) return expr;
  Parser implicit(tokens, start, context, arena, true, true);
  if (ExprPtr expr = implicit.statement()) return expr;
  const bool strict_wanted_juxtaposition = strict.failure().problem == Problem::ImplicitMultiplication;
  throw(strict_wanted_juxtaposition ? implicit.failure() : strict.failure()).error();
}

}  // namespace

CalcError ParseFailure::error() const {
  switch (problem) {
    case Problem::InvalidNumber: return CalcError::parse("Invalid number", position);
    case Problem::ExpectedOperand: return CalcError::parse("Expected a number, name, or `(`", position);
    case Problem::UnclosedGroup: return CalcError::parse("Expected `)` to close this group", position);
    case Problem::UnclosedCall: return CalcError::parse("Expected `)` after function arguments", position);
    case Problem::ExpectedUnit: return CalcError::parse("Expected a unit after `to`", position);
    case Problem::AssignmentOutsideDocument:
      return CalcError::parse("Write an assignment as `name = expression`", position);
    case Problem::ImplicitMultiplication:
      return CalcError::parse("Expected an operator; implicit multiplication is not supported", position);
    case Problem::TooDeep:
      return CalcError::parse(
          "Too many nested brackets, signs or powers (at most " + std::to_string(MAX_NESTING_DEPTH) + ")", position);
    case Problem::MissingAssignedValue: {
      std::string message = "`";
      message.append(name).append("` needs a value after `=`");
      return CalcError::parse(std::move(message), position);
    }
    case Problem::ReservedName: return CalcError::reserved_symbol(std::string(name));
    case Problem::UnknownUnit: return CalcError::unknown_unit(std::string(name));
    case Problem::ExactTooLarge: return CalcError::exact_too_large();
  }
  return CalcError::parse("Invalid number", position);
}

Statement parse_statement(const std::vector<Token>& tokens, ParsingMode mode, const Context& context,
                          Assignments assignments, ExprArena& arena) {
  Statement statement;
  std::size_t start = 0;
  const bool assigns = assignments == Assignments::Allowed && tokens.size() >= 2 &&
                       tokens[0].kind == TokenKind::Ident && tokens[1].kind == TokenKind::Equals;
  if (assigns) {
    const Token& name = tokens[0];
    if (is_reserved_name(name.text)) throw ParseFailure{Problem::ReservedName, name.position, name.text}.error();
    if (tokens[2].kind == TokenKind::End)
      throw ParseFailure{Problem::MissingAssignedValue, name.position, name.text}.error();
    statement.assigned = name.text;
    start = 2;
  }
  statement.expr = parse_by_mode(tokens, start, mode, context, arena);
  return statement;
}

ParsedExpr parse_input(std::string_view text, const CalculationSettings& settings, const Context& context) {
  const std::vector<Token> tokens = tokenize(text, settings);
  auto arena = std::make_unique<ExprArena>();
  const ExprPtr root = parse_statement(tokens, settings.parsing_mode, context, Assignments::Refused, *arena).expr;
  return ParsedExpr{std::move(arena), root};
}

}  // namespace tallora
