#include "tallora-core/ast.hpp"

namespace tallora {

namespace {

// A node's child slots. The first slot of a node that waits for its other children links it to
// the next waiting node, so tearing down needs no memory beyond the tree itself.
struct Slots {
  ExprPtr* first = nullptr;
  ExprPtr* rest = nullptr;
  std::size_t rest_count = 0;
};

Slots slots_of(Expr& e) noexcept {
  return std::visit(
      [](auto& n) -> Slots {
        using T = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<T, node::Unary> || std::is_same_v<T, node::AffineQuantity> ||
                      std::is_same_v<T, node::Convert>) {
          return {&n.operand, nullptr, 0};
        } else if constexpr (std::is_same_v<T, node::Binary>) {
          return {&n.lhs, &n.rhs, 1};
        } else if constexpr (std::is_same_v<T, node::Call>) {
          if (n.args.empty()) return {};
          return {n.args.data(), n.args.data() + 1, n.args.size() - 1};
        } else {
          return {};
        }
      },
      e.node);
}

// Takes out one child of `e`, the first slot's before the others'; nullptr when it has none left.
ExprPtr take_child(Expr& e) noexcept {
  const Slots s = slots_of(e);
  if (s.first != nullptr && *s.first) return std::move(*s.first);
  for (std::size_t k = 0; k < s.rest_count; ++k)
    if (s.rest[k]) return std::move(s.rest[k]);
  return nullptr;
}

// Destroys a whole tree without recursion and without allocating. A node whose child is taken
// out waits in a list threaded through its (then empty) first slot; each node is destroyed once
// it has no children left, so its own destructor has nothing to tear down.
void dismantle(ExprPtr root) noexcept {
  ExprPtr waiting;
  ExprPtr current = std::move(root);
  while (current) {
    ExprPtr child = take_child(*current);
    if (!child) {
      current.reset();
      if (waiting) {
        current = std::move(waiting);
        waiting = std::move(*slots_of(*current).first);
      }
      continue;
    }
    if (!slots_of(*child).first) continue;  // a leaf: its destructor does not recurse
    *slots_of(*current).first = std::move(waiting);
    waiting = std::move(current);
    current = std::move(child);
  }
}

}  // namespace

Expr::~Expr() {
  if (std::holds_alternative<node::Number>(node) || std::holds_alternative<node::Name>(node)) return;
  while (ExprPtr child = take_child(*this)) dismantle(std::move(child));
}

}  // namespace tallora
