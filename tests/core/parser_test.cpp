#include "tallora-core/parser.hpp"

#include <gtest/gtest.h>
#include <string>

#include "small_stack.hpp"
#include "tallora-core/builtins.hpp"

namespace tallora {
namespace {

CalculationSettings mode(ParsingMode m) {
  CalculationSettings s;
  s.parsing_mode = m;
  return s;
}

const char* op_text(BinaryOp op) {
  switch (op) {
    case BinaryOp::Add: return "+";
    case BinaryOp::Subtract: return "-";
    case BinaryOp::Multiply: return "*";
    case BinaryOp::Divide: return "/";
    case BinaryOp::Power: return "^";
  }
  return "?";
}

// The tree as an S-expression: (+ 1 2), (neg x), (sin 1), (temp C 100), (to km x); numbers as num/den.
std::string sexpr(const Expr& e) {
  return std::visit(
      [](const auto& n) -> std::string {
        using T = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<T, node::Number>) {
          std::string out(mpz_sizeinbase(mpq_numref(n.value.rational()), 10) +
                              mpz_sizeinbase(mpq_denref(n.value.rational()), 10) + 3,
                          '\0');
          mpq_get_str(out.data(), 10, n.value.rational());
          out.resize(out.find('\0'));
          return out;
        } else if constexpr (std::is_same_v<T, node::Name>) {
          return n.name;
        } else if constexpr (std::is_same_v<T, node::Unary>) {
          return std::string(n.sign == UnarySign::Minus ? "(neg " : "(pos ") + sexpr(*n.operand) + ")";
        } else if constexpr (std::is_same_v<T, node::Binary>) {
          return std::string("(") + op_text(n.op) + " " + sexpr(*n.lhs) + " " + sexpr(*n.rhs) + ")";
        } else if constexpr (std::is_same_v<T, node::Call>) {
          std::string out = "(" + n.name;
          for (const auto& a : n.args) out += " " + sexpr(*a);
          return out + ")";
        } else if constexpr (std::is_same_v<T, node::AffineQuantity>) {
          return "(temp " + n.unit + " " + sexpr(*n.operand) + ")";
        } else {
          return "(to " + n.unit + " " + sexpr(*n.operand) + ")";
        }
      },
      e.node);
}

Context context_with_x() {
  Context c;
  c.emplace("x", Value::real(Number::integer(2)));
  return c;
}

// The tree, or the error's code and display text.
std::string parsed(std::string_view text, ParsingMode m, const Context& context = {}) {
  try {
    return sexpr(*parse_input(text, mode(m), context));
  } catch (const CalcError& e) {
    return std::string(e.code()) + ": " + e.message();
  }
}

struct Case {
  std::string_view text;
  ParsingMode mode;
  std::string_view expected;
};

constexpr auto Strict = ParsingMode::Strict;
constexpr auto Implicit = ParsingMode::Implicit;
constexpr auto Auto = ParsingMode::Auto;

TEST(Parser, PrecedenceAndAssociativity) {
  const Case cases[] = {
      {"1+2*3", Strict, "(+ 1 (* 2 3))"},
      {"1-2-3", Strict, "(- (- 1 2) 3)"},
      {"8/4/2", Strict, "(/ (/ 8 4) 2)"},
      {"2^3^2", Strict, "(^ 2 (^ 3 2))"},
      {"-2^2", Strict, "(^ (neg 2) 2)"},
      {"2^-1", Strict, "(^ 2 (neg 1))"},
      {"2^-2^2", Strict, "(^ 2 (^ (neg 2) 2))"},
      {"--2", Strict, "(neg (neg 2))"},
      {"+x*-y", Strict, "(* (pos x) (neg y))"},
      {"2*3^2", Strict, "(* 2 (^ 3 2))"},
      {"((0.5))", Strict, "1/2"},
      {"sin()", Strict, "(sin)"},
      {"f(1, 2+3)", Strict, "(f 1 (+ 2 3))"},
      {"-(1+2)", Strict, "(neg (+ 1 2))"},
  };
  for (const auto& c : cases) EXPECT_EQ(parsed(c.text, c.mode), c.expected) << c.text;
}

TEST(Parser, TemperaturesAndConversions) {
  const Case cases[] = {
      {"100 C", Strict, "(temp C 100)"},
      {"-40 F to C", Strict, "(to C (temp F (neg 40)))"},
      {"(-40) F", Strict, "(temp F (neg 40))"},
      {"(40) F", Strict, "(temp F 40)"},
      {"100 C + 1 K", Auto, "(+ (temp C 100) (* 1 K))"},
      {"2*100 C", Strict, "parse: Expected an operator; implicit multiplication is not supported at character 6"},
      {"2*100 C", Implicit, "(* (* 2 100) C)"},
      {"--40 F", Strict, "parse: Expected an operator; implicit multiplication is not supported at character 5"},
      {"x C", Strict, "parse: Expected an operator; implicit multiplication is not supported at character 2"},
      {"300 K to C", Auto, "(to C (* 300 K))"},
      {"5 m to km", Strict, "parse: Expected an operator; implicit multiplication is not supported at character 2"},
      {"5 m to km", Auto, "(to km (* 5 m))"},
      {"5 m to km", Implicit, "(to km (* 5 m))"},
      {"5 to", Strict, "parse: Expected a unit after `to` at character 4"},
      {"5 to 3", Strict, "parse: Expected a unit after `to` at character 5"},
      {"5 to parsec", Strict,
       "unknown-unit: `parsec` is not a unit Tallora knows. Try one of m, kg, s, K, or B and "
       "their relatives."},
      {"5 to M", Strict,
       "unknown-unit: `M` is not a unit Tallora knows. Try one of m, kg, s, K, or B and their "
       "relatives."},
      {"(5 m to km)", Auto, "parse: Expected `)` to close this group at character 3"},
      {"(5 to km)", Strict, "parse: Expected `)` to close this group at character 3"},
      {"sqrt(5 to km)", Strict, "parse: Expected `)` after function arguments at character 7"},
      {"1 m to km to m", Auto, "parse: Expected an operator; implicit multiplication is not supported at character 10"},
  };
  for (const auto& c : cases) EXPECT_EQ(parsed(c.text, c.mode), c.expected) << c.text;
}

TEST(Parser, Juxtaposition) {
  const Context x = context_with_x();
  const Case cases[] = {
      {"2 pi", Strict, "parse: Expected an operator; implicit multiplication is not supported at character 2"},
      {"2 pi", Implicit, "(* 2 pi)"},
      {"2 pi", Auto, "(* 2 pi)"},
      {"2 3", Implicit, "(* 2 3)"},
      {"2x^2", Implicit, "(* 2 (^ x 2))"},
      {"2^3x", Implicit, "(* (^ 2 3) x)"},
      {"sin(1)(2)", Implicit, "(* (sin 1) 2)"},
      {"(2)(3)", Implicit, "(* 2 3)"},
      {"1/2x", Implicit, "(* (/ 1 2) x)"},
      {"6/2 3", Implicit, "(* (/ 6 2) 3)"},
      {"2 -3", Implicit, "(- 2 3)"},
      {"2 3 4", Implicit, "(* (* 2 3) 4)"},
      {"-2 x", Implicit, "(* (neg 2) x)"},
      // a name before "(": a call, unless an auto attempt sees a value there
      {"pi(2)", Implicit, "(pi 2)"},
      {"pi(2)", Auto, "(* pi 2)"},
      {"e(1)", Auto, "(* e 1)"},
      {"i(1)", Auto, "(* i 1)"},
      {"m(2)", Auto, "(* m 2)"},
      {"C(2)", Auto, "(* C 2)"},
      {"_c(2)", Auto, "(* _c 2)"},
      {"x(3)", Auto, "(* x 3)"},
      {"y(3)", Auto, "(y 3)"},
      {"foo(3)", Auto, "(foo 3)"},
      {"sin(30)", Auto, "(sin 30)"},
      {"(2 3)", Auto, "(* 2 3)"},
      {"(2 3)", Strict, "parse: Expected `)` to close this group at character 3"},
      {"2)", Auto, "parse: Expected an operator; implicit multiplication is not supported at character 1"},
      {"1,2", Strict, "parse: Expected an operator; implicit multiplication is not supported at character 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(parsed(c.text, c.mode, x), c.expected) << c.text;
}

TEST(Parser, Errors) {
  const Case cases[] = {
      {"", Auto, "parse: Expected a number, name, or `(` at character 0"},
      {"2*", Auto, "parse: Expected a number, name, or `(` at character 2"},
      {"*2", Auto, "parse: Expected a number, name, or `(` at character 0"},
      {"(", Auto, "parse: Expected a number, name, or `(` at character 1"},
      {"f(1,)", Auto, "parse: Expected a number, name, or `(` at character 4"},
      {"sin(1", Auto, "parse: Expected `)` after function arguments at character 5"},
      {"(1", Strict, "parse: Expected `)` to close this group at character 2"},
      {"x = 5", Auto, "parse: Write an assignment as `name = expression` at character 2"},
      {".", Auto, "parse: Invalid number at character 0"},
      {"1 + .", Auto, "parse: Invalid number at character 4"},
      {"1e99999999999", Auto, "parse: Invalid number at character 0"},
      {"1e999999999", Auto,
       "exact-too-large: This exact result would have more than about 78,000 digits. Use a smaller exponent or "
       "smaller numbers."},
      // tokenizer failures come first, even after a parse error's position
      {") $", Auto, "parse: Unexpected character `$` at character 2"},
      {") \xFF", Auto, "parse: Invalid UTF-8 text at character 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(parsed(c.text, c.mode), c.expected) << c.text;
}

// A statement as a document line reads it: "name := tree" for an assignment.
std::string statement(std::string_view text, ParsingMode m, const Context& context = {}) {
  try {
    const auto tokens = tokenize(text, mode(m));
    ExprArena nodes;
    const Statement s = parse_statement(tokens, m, context, Assignments::Allowed, nodes);
    return (s.assigned ? *s.assigned + " := " : "") + sexpr(*s.expr);
  } catch (const CalcError& e) {
    return std::string(e.code()) + ": " + e.message();
  }
}

TEST(Parser, AssignmentsAreStatementsOfDocuments) {
  const Context x = context_with_x();
  const Case cases[] = {
      {"y = 2 + 3", Strict, "y := (+ 2 3)"},
      {"y = 5 m to km", Auto, "y := (to km (* 5 m))"},
      {"y = 5 m to km", Strict, "parse: Expected an operator; implicit multiplication is not supported at character 6"},
      {"y = x(3)", Auto, "y := (* x 3)"},
      {"x = x + 1", Strict, "x := (+ x 1)"},
      {"y =", Auto, "parse: `y` needs a value after `=` at character 0"},
      {"y = 1 = 2", Auto, "parse: Write an assignment as `name = expression` at character 6"},
      {"y = (", Implicit, "parse: Expected a number, name, or `(` at character 5"},
      {"2 = 3", Auto, "parse: Write an assignment as `name = expression` at character 2"},
      {"= 3", Auto, "parse: Expected a number, name, or `(` at character 0"},
      {"y", Auto, "y"},
      {"line = 1", Auto, "line := 1"},
      {"line2 = 1", Auto, "reserved-symbol: `line2` is a built-in name. Choose a different variable name."},
      {"pi =", Auto, "reserved-symbol: `pi` is a built-in name. Choose a different variable name."},
  };
  for (const auto& c : cases) EXPECT_EQ(statement(c.text, c.mode, x), c.expected) << c.text;
  // Single expressions never assign.
  EXPECT_EQ(parsed("y = 2", Auto), "parse: Write an assignment as `name = expression` at character 2");
}

TEST(Parser, ReservedNames) {
  for (std::string_view name :
       {"pi", "e", "i", "sin", "approx", "km", "C", "F", "_c", "_alpha", "to", "ans", "line1", "line007"})
    EXPECT_TRUE(is_reserved_name(name)) << name;
  for (std::string_view name : {"x", "line", "lines", "line1a", "Pi", "E", "I", "SIN", "alpha", "M", "answer", ""})
    EXPECT_FALSE(is_reserved_name(name)) << name;
}

std::string repeat(std::string_view piece, std::size_t n) {
  std::string out;
  out.reserve(piece.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

std::string too_deep_at(std::size_t position) {
  return "parse: Too many nested brackets, signs or powers (at most 256) at character " + std::to_string(position);
}

TEST(Parser, NestingIsBoundedOnASmallStack) {
  constexpr std::size_t limit = MAX_NESTING_DEPTH;
  static_assert(limit == 256);
  struct DepthCase {
    std::string text;
    std::string expected;
  };
  const DepthCase cases[] = {
      {repeat("(", limit) + "7" + repeat(")", limit), "7"},
      {repeat("(", limit + 1) + "7" + repeat(")", limit + 1), too_deep_at(limit)},
      {repeat("-", limit) + "7", "(neg " + repeat("(neg ", limit - 1) + "7" + repeat(")", limit)},
      {repeat("-", limit + 1) + "7", too_deep_at(limit)},
      {repeat("sin(", limit + 1) + "7" + repeat(")", limit + 1), too_deep_at(4 * limit + 3)},
      {repeat("-(", limit / 2) + "-7" + repeat(")", limit / 2), too_deep_at(limit)},
      {"1" + repeat("^1", limit + 1), too_deep_at(2 * limit + 1)},
      {repeat("(", 1'000'000), too_deep_at(limit)},
      {repeat("-", 1'000'000), too_deep_at(limit)},
      {repeat("2^", 1'000'000) + "2", too_deep_at(2 * limit + 1)},
  };
  run_on_small_stack([&] {
    for (const auto& c : cases)
      for (auto m : {Strict, Implicit, Auto}) EXPECT_EQ(parsed(c.text, m), c.expected) << c.text.substr(0, 40);
    // The deepest allowed tree of each shape parses.
    for (const std::string& deepest :
         {repeat("sin(", limit) + "7" + repeat(")", limit), "1" + repeat("^1", limit),
          repeat("-(", limit / 2) + "7" + repeat(")", limit / 2), repeat("(1+", limit) + "1" + repeat(")", limit),
          repeat("(-1^", limit / 3) + "1" + repeat(")", limit / 3),
          repeat("(1+2*", limit) + "1" + repeat(")", limit)}) {
      EXPECT_EQ(parsed(deepest, Auto).find("parse:"), std::string::npos) << deepest.substr(0, 40);
    }
  });
}

TEST(Parser, LongChainsAreNotNesting) {
  // A left-associative chain of 200,000 terms builds a very deep left spine; building and
  // dropping it must not recurse.
  run_on_small_stack([] {
    const std::string sum = "1" + repeat("+1", 200'000);
    const ParsedExpr tree = parse_input(sum, mode(Strict), {});
    const auto& root = std::get<node::Binary>(tree->node);
    EXPECT_EQ(root.op, BinaryOp::Add);
    const std::string product = "2" + repeat(" 2", 200'000);
    EXPECT_NO_THROW(parse_input(product, mode(Implicit), {}));
  });
}

}  // namespace
}  // namespace tallora
