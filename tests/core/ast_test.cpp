// Tearing expression trees down: a tree is often dropped because memory ran out, so dropping one
// must neither recurse nor allocate.
#include "tallora-core/ast.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "small_stack.hpp"
#include "tallora-core/parser.hpp"

namespace {

// While set, every allocation through operator new fails (the test binary's own allocator).
std::atomic<bool> refuse_allocations{false};
std::atomic<std::size_t> refused{0};

}  // namespace

// The replacements pair malloc with free themselves.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (refuse_allocations.load(std::memory_order_relaxed)) {
    refused.fetch_add(1, std::memory_order_relaxed);
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace tallora {
namespace {

ExprPtr number(long n) { return Expr::make<node::Number>(Number::integer(n)); }

// 1 + 1 + ... with `terms` terms: a left spine.
ExprPtr left_chain(std::size_t terms) {
  ExprPtr tree = number(1);
  for (std::size_t k = 1; k < terms; ++k) tree = Expr::make<node::Binary>(BinaryOp::Add, std::move(tree), number(1));
  return tree;
}

// 2^(2^(2^...)) with `depth` powers: a right spine, far deeper than the parser accepts.
ExprPtr right_chain(std::size_t depth) {
  ExprPtr tree = number(2);
  for (std::size_t k = 0; k < depth; ++k) tree = Expr::make<node::Binary>(BinaryOp::Power, number(2), std::move(tree));
  return tree;
}

// Every node kind, nested through calls with several arguments and no argument at all.
ExprPtr mixed(std::size_t depth) {
  ExprPtr tree = Expr::make<node::Name>(std::string("x"));
  for (std::size_t k = 0; k < depth; ++k) {
    std::vector<ExprPtr> args;
    args.push_back(Expr::make<node::Call>(std::string("sin"), std::vector<ExprPtr>{}));
    args.push_back(std::move(tree));
    args.push_back(Expr::make<node::Unary>(UnarySign::Minus, left_chain(3)));
    ExprPtr call = Expr::make<node::Call>(std::string("f"), std::move(args));
    ExprPtr temperature = Expr::make<node::AffineQuantity>(std::move(call), std::string("C"));
    tree = Expr::make<node::Convert>(std::move(temperature), std::string("K"));
  }
  return tree;
}

struct Shape {
  const char* name;
  std::function<ExprPtr()> build;
};

const Shape shapes[] = {
    {"left chain", [] { return left_chain(200000); }},
    {"right chain", [] { return right_chain(200000); }},
    {"mixed", [] { return mixed(20000); }},
    {"parsed", [] { return parse_input("sin(1, -(2 + 3) * 4 ^ 5, (6)) to K", CalculationSettings{}, Context{}); }},
};

TEST(Expr, TearingDownAllocatesNothingAndStaysOffTheStack) {
  for (const auto& shape : shapes) {
    run_on_small_stack([&] {
      ExprPtr tree = shape.build();
      refused = 0;
      refuse_allocations = true;
      tree.reset();
      refuse_allocations = false;
      EXPECT_EQ(refused.load(), 0u) << shape.name;
    });
  }
}

#ifndef TALLORA_TEST_ASAN
// The same under a real address-space limit: the tree is dropped when no memory is left at all.
TEST(Expr, TearingDownWorksWhenMemoryIsExhausted) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ExprPtr tree = left_chain(100000);
    ExprPtr other = mixed(1000);
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = 0;  // nothing new can be mapped from here on
    setrlimit(RLIMIT_AS, &limit);
    // Use up what the allocator still holds, threading the blocks through themselves.
    void* blocks = nullptr;
    while (void* block = std::malloc(32)) {
      *static_cast<void**>(block) = blocks;
      blocks = block;
    }
    tree.reset();
    other.reset();
    _exit(blocks != nullptr ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

}  // namespace
}  // namespace tallora
