// The expression tree the parser builds and the evaluator walks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "tallora-core/binary_op.hpp"
#include "tallora-core/number.hpp"

namespace tallora {

enum class UnarySign : std::uint8_t { Plus, Minus };

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

/// The node kinds; each node owns its children.
namespace node {
/// A number literal: always exact.
struct Number {
  tallora::Number value;
};
/// A name that is not called.
struct Name {
  std::string name;
};
struct Unary {
  UnarySign sign;
  ExprPtr operand;
};
/// An operator, or juxtaposition (Multiply) in implicit mode.
struct Binary {
  BinaryOp op;
  ExprPtr lhs;
  ExprPtr rhs;
};
struct Call {
  std::string name;
  std::vector<ExprPtr> args;
};
/// A temperature such as "100 C": a number followed by an affine unit.
struct AffineQuantity {
  ExprPtr operand;
  std::string unit;
};
/// A final conversion with `to`.
struct Convert {
  ExprPtr operand;
  std::string unit;
};
}  // namespace node

struct Expr {
  using Node = std::variant<node::Number, node::Name, node::Unary, node::Binary, node::Call, node::AffineQuantity,
                            node::Convert>;
  Node node;

  explicit Expr(Node n) : node(std::move(n)) {}
  template <typename T, typename... Args>
  explicit Expr(std::in_place_type_t<T> type, Args&&... args) : node(type, std::forward<Args>(args)...) {}
  Expr(Expr&&) noexcept = default;
  Expr& operator=(Expr&&) noexcept = default;
  Expr(const Expr&) = delete;
  Expr& operator=(const Expr&) = delete;
  /// Tears the tree down without recursion and without allocating: a left-associative chain may
  /// be very long, and a tree is often dropped because memory ran out.
  ~Expr();

  /// A new node of kind T built from `args` (the fields of T in order).
  template <typename T, typename... Args>
  static ExprPtr make(Args&&... args) {
    return std::make_unique<Expr>(std::in_place_type<T>, T{std::forward<Args>(args)...});
  }
};

}  // namespace tallora
