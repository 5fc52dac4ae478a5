// The expression tree the parser builds and the evaluator walks.
#pragma once

#include <cstddef>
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
/// A node of a tree. The tree's ExprArena owns every node; the links between nodes own nothing.
using ExprPtr = Expr*;

/// The node kinds.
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

  template <typename T, typename... Args>
  explicit Expr(std::in_place_type_t<T> type, Args&&... args) : node(type, std::forward<Args>(args)...) {}
  Expr(const Expr&) = delete;
  Expr& operator=(const Expr&) = delete;
};

/// Owns the nodes of expression trees. Nodes are made in blocks, the first of them inside the
/// arena itself, and are destroyed all together with the arena: one after the other, so that
/// neither a long chain nor deep nesting recurses, and without allocating, since a tree is often
/// dropped because memory ran out.
class ExprArena {
public:
  ExprArena() noexcept = default;
  ExprArena(const ExprArena&) = delete;
  ExprArena& operator=(const ExprArena&) = delete;
  ~ExprArena();

  /// A new node of kind T built from `args` (the fields of T in order).
  template <typename T, typename... Args>
  ExprPtr make(Args&&... args) {
    void* place = slot();
    Expr* e = new (place) Expr(std::in_place_type<T>, T{std::forward<Args>(args)...});
    ++current_->used;
    return e;
  }

private:
  struct Block {
    Block* previous;
    Expr* nodes;
    std::size_t capacity;
    std::size_t used;
  };
  static constexpr std::size_t INLINE_NODES = 16;

  // The next free node's place; a full block is followed by a larger one.
  void* slot() {
    if (current_->used == current_->capacity) grow();
    return current_->nodes + current_->used;
  }
  void grow();

  alignas(Expr) unsigned char inline_nodes_[INLINE_NODES * sizeof(Expr)];
  Block first_{nullptr, reinterpret_cast<Expr*>(inline_nodes_), INLINE_NODES, 0};
  Block* current_ = &first_;
};

/// A parsed expression together with the arena that owns its nodes.
struct ParsedExpr {
  std::unique_ptr<ExprArena> nodes;
  ExprPtr root;

  const Expr& operator*() const noexcept { return *root; }
  const Expr* operator->() const noexcept { return root; }
};

}  // namespace tallora
