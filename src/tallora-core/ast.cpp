#include "tallora-core/ast.hpp"

#include <algorithm>
#include <new>

namespace tallora {

namespace {

constexpr std::size_t MAX_BLOCK_NODES = 4096;

// A heap block: its header, then room for its nodes.
constexpr std::size_t header_size() { return (sizeof(void*) * 4 + alignof(Expr) - 1) / alignof(Expr) * alignof(Expr); }

}  // namespace

void ExprArena::grow() {
  const std::size_t capacity = std::min(current_->capacity * 4, MAX_BLOCK_NODES);
  static_assert(sizeof(Block) <= header_size(), "a block's header fits before its nodes");
  auto* raw = static_cast<unsigned char*>(::operator new(header_size() + capacity * sizeof(Expr)));
  current_ = new (raw) Block{current_, reinterpret_cast<Expr*>(raw + header_size()), capacity, 0};
}

ExprArena::~ExprArena() {
  for (Block* block = current_; block != nullptr;) {
    for (std::size_t k = block->used; k-- > 0;) block->nodes[k].~Expr();
    Block* previous = block->previous;
    if (block != &first_) ::operator delete(block);
    block = previous;
  }
}

}  // namespace tallora
