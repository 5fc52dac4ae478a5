#include "tallora-core/ast.hpp"

namespace tallora {

namespace {

void take(ExprPtr& child, std::vector<ExprPtr>& out) {
  if (child) out.push_back(std::move(child));
}

}  // namespace

void Expr::release_children(std::vector<ExprPtr>& out) noexcept {
  // Running out of memory while tearing down cannot be reported; it ends the process.
  std::visit(
      [&out](auto& n) {
        using T = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<T, node::Unary> || std::is_same_v<T, node::AffineQuantity> ||
                      std::is_same_v<T, node::Convert>) {
          take(n.operand, out);
        } else if constexpr (std::is_same_v<T, node::Binary>) {
          take(n.lhs, out);
          take(n.rhs, out);
        } else if constexpr (std::is_same_v<T, node::Call>) {
          for (auto& arg : n.args) take(arg, out);
          n.args.clear();
        }
      },
      node);
}

Expr::~Expr() {
  if (std::holds_alternative<node::Number>(node) || std::holds_alternative<node::Name>(node)) return;
  std::vector<ExprPtr> pending;
  pending.reserve(8);
  release_children(pending);
  while (!pending.empty()) {
    ExprPtr next = std::move(pending.back());
    pending.pop_back();
    next->release_children(pending);
  }
}

}  // namespace tallora
