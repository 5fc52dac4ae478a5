// Grammar, by precedence climbing over binding powers (left, right):
//
//   statement   = conversion End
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

#include "tallora-core/parser.hpp"

#include <string>

#include "tallora-core/constants.hpp"
#include "tallora-core/functions.hpp"
#include "tallora-core/units.hpp"

namespace tallora {

namespace {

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

}  // namespace

// Error paths stay out of line so the recursive frames stay small.
[[noreturn, gnu::noinline, gnu::cold]] void Parser::fail(std::string_view message, std::size_t position) {
  throw CalcError::parse(std::string(message), position);
}

[[noreturn, gnu::noinline, gnu::cold]] void Parser::fail_too_deep(std::size_t position) {
  fail("Too many nested brackets, signs or powers (at most " + std::to_string(MAX_NESTING_DEPTH) + ")", position);
}

// A failed parse is dropped whole, so the level count needs no unwinding on errors.
void Parser::enter_level(std::size_t position) {
  if (depth_ == MAX_NESTING_DEPTH) fail_too_deep(position);
  ++depth_;
}

Parser::Parser(const std::vector<Token>& tokens, const Context& context, ParsingMode mode, bool auto_attempt) noexcept
    : tokens_(tokens), context_(context), implicit_(mode == ParsingMode::Implicit), auto_(auto_attempt) {}

void Parser::advance() noexcept {
  if (current().kind != TokenKind::End) ++index_;
}

void Parser::expect(TokenKind kind, std::string_view message) {
  if (current().kind != kind) fail(message, current().position);
  advance();
}

void Parser::expect_end() {
  switch (current().kind) {
    case TokenKind::End: return;
    case TokenKind::Equals: fail("Write an assignment as `name = expression`", current().position);
    default: fail(detail::implicit_multiplication_message, current().position);
  }
}

ExprPtr Parser::parse_statement() {
  ExprPtr expr = parse_conversion();
  expect_end();
  return expr;
}

ExprPtr Parser::parse_conversion() {
  ExprPtr expr = parse_binary(0);
  if (!is_ident(current(), "to")) return expr;
  advance();
  if (current().kind != TokenKind::Ident) fail("Expected a unit after `to`", current().position);
  std::string unit = current().text;
  advance();
  if (unit_by_name(unit) == nullptr) throw CalcError::unknown_unit(std::move(unit));
  return Expr::make<node::Convert>(std::move(expr), std::move(unit));
}

ExprPtr Parser::parse_binary(int min_power) {
  ExprPtr lhs = parse_primary(min_power);
  for (;;) {
    const Token& token = current();
    const bool juxtaposed =
        token.kind == TokenKind::Number || token.kind == TokenKind::LParen || token.kind == TokenKind::Ident;
    if (implicit_ && juxtaposed) {
      if (is_ident(token, "to") || min_power > juxtaposition_left_power) return lhs;
      ExprPtr rhs = parse_binary(juxtaposition_right_power);
      lhs = Expr::make<node::Binary>(BinaryOp::Multiply, std::move(lhs), std::move(rhs));
      continue;
    }
    const auto op = binary_operator(token.kind);
    if (!op || op->left < min_power) return lhs;
    // Right operands of "^" chain to the right, so each one nests a level.
    const bool nests = op->op == BinaryOp::Power;
    if (nests) enter_level(token.position);
    advance();
    ExprPtr rhs = parse_binary(op->right);
    if (nests) leave_level();
    lhs = Expr::make<node::Binary>(op->op, std::move(lhs), std::move(rhs));
  }
}

ExprPtr Parser::parse_primary(int min_power) {
  ExprPtr expr;
  switch (current().kind) {
    case TokenKind::Number:
      expr = parse_number();
      break;
    case TokenKind::Ident:
      if (tokens_[index_ + 1].kind == TokenKind::LParen && !name_multiplies_group(current().text))
        return parse_call();
      expr = Expr::make<node::Name>(current().text);
      advance();
      return expr;
    case TokenKind::Plus:
    case TokenKind::Minus:
      expr = parse_signed();
      if (!is_number_node(*std::get<node::Unary>(expr->node).operand)) return expr;
      break;
    case TokenKind::LParen:
      expr = parse_group();
      if (!is_number_node(*expr) && !is_signed_number_node(*expr)) return expr;
      break;
    default: fail("Expected a number, name, or `(`", current().position);
  }
  return min_power == 0 ? parse_temperature(std::move(expr)) : std::move(expr);
}

ExprPtr Parser::parse_number() {
  const Token& token = current();
  std::optional<Number> value = parse_number_literal(token.text);
  if (!value) fail("Invalid number", token.position);
  advance();
  return Expr::make<node::Number>(std::move(*value));
}

// In an auto attempt, a built-in value or a variable before "(" is a factor, not a call.
bool Parser::name_multiplies_group(std::string_view name) const {
  if (!auto_ || is_function_name(name)) return false;
  return name == "e" || name == "i" || name == "pi" || unit_by_name(name) != nullptr || scientific_constant(name) ||
         context_.find(name) != context_.end();
}

ExprPtr Parser::parse_call() {
  std::string name = current().text;
  advance();
  enter_level(current().position);
  advance();  // the "("
  std::vector<ExprPtr> args;
  if (current().kind != TokenKind::RParen) {
    args.push_back(parse_binary(0));
    while (current().kind == TokenKind::Comma) {
      advance();
      args.push_back(parse_binary(0));
    }
  }
  expect(TokenKind::RParen, "Expected `)` after function arguments");
  leave_level();
  return Expr::make<node::Call>(std::move(name), std::move(args));
}

ExprPtr Parser::parse_signed() {
  enter_level(current().position);
  const UnarySign sign = current().kind == TokenKind::Plus ? UnarySign::Plus : UnarySign::Minus;
  advance();
  ExprPtr operand = parse_binary(unary_power);
  leave_level();
  return Expr::make<node::Unary>(sign, std::move(operand));
}

ExprPtr Parser::parse_group() {
  enter_level(current().position);
  advance();
  ExprPtr content = parse_binary(0);
  expect(TokenKind::RParen, "Expected `)` to close this group");
  leave_level();
  return content;
}

ExprPtr Parser::parse_temperature(ExprPtr quantity) {
  if (current().kind != TokenKind::Ident || !is_affine_unit(current().text)) return quantity;
  std::string unit = current().text;
  advance();
  return Expr::make<node::AffineQuantity>(std::move(quantity), std::move(unit));
}

ExprPtr parse_input(std::string_view text, const CalculationSettings& settings, const Context& context) {
  const std::vector<Token> tokens = tokenize(text, settings);
  return parse_by_mode(tokens, settings.parsing_mode, context, [](Parser& parser) { return parser.parse_statement(); });
}

}  // namespace tallora
