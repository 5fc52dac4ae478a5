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
#include "tallora-core/tokenizer.hpp"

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

ExprPtr number(ExprArena& a, long n) { return a.make<node::Number>(Number::integer(n)); }

// 1 + 1 + ... with `terms` terms: a left spine.
ExprPtr left_chain(ExprArena& a, std::size_t terms) {
  ExprPtr tree = number(a, 1);
  for (std::size_t k = 1; k < terms; ++k) tree = a.make<node::Binary>(BinaryOp::Add, tree, number(a, 1));
  return tree;
}

// 2^(2^(2^...)) with `depth` powers: a right spine, far deeper than the parser accepts.
ExprPtr right_chain(ExprArena& a, std::size_t depth) {
  ExprPtr tree = number(a, 2);
  for (std::size_t k = 0; k < depth; ++k) tree = a.make<node::Binary>(BinaryOp::Power, number(a, 2), tree);
  return tree;
}

// Every node kind, nested through calls with several arguments and no argument at all; names,
// units and numbers too large for a machine word hold storage of their own.
ExprPtr mixed(ExprArena& a, std::size_t depth) {
  ExprPtr tree = a.make<node::Name>(std::string("a name longer than the short-string buffer"));
  for (std::size_t k = 0; k < depth; ++k) {
    std::vector<ExprPtr> args;
    args.push_back(a.make<node::Call>(std::string("sin"), std::vector<ExprPtr>{}));
    args.push_back(tree);
    args.push_back(a.make<node::Unary>(UnarySign::Minus, left_chain(a, 3)));
    args.push_back(a.make<node::Number>(*parse_number_literal("123456789012345678901234567890.5")));
    ExprPtr call = a.make<node::Call>(std::string("f"), std::move(args));
    ExprPtr temperature = a.make<node::AffineQuantity>(call, std::string("C"));
    tree = a.make<node::Convert>(temperature, std::string("K"));
  }
  return tree;
}

struct Shape {
  const char* name;
  std::function<void(ExprArena&)> build;
};

const Shape shapes[] = {
    {"left chain", [](ExprArena& a) { left_chain(a, 200000); }},
    {"right chain", [](ExprArena& a) { right_chain(a, 200000); }},
    {"mixed", [](ExprArena& a) { mixed(a, 20000); }},
    {"few nodes", [](ExprArena& a) { mixed(a, 1); }},
};

TEST(ExprArena, TearingDownAllocatesNothingAndStaysOffTheStack) {
  for (const auto& shape : shapes) {
    run_on_small_stack([&] {
      auto arena = std::make_unique<ExprArena>();
      shape.build(*arena);
      refused = 0;
      refuse_allocations = true;
      arena.reset();
      refuse_allocations = false;
      EXPECT_EQ(refused.load(), 0u) << shape.name;
    });
  }
  run_on_small_stack([] {
    ParsedExpr tree = parse_input("sin(1, -(2 + 3) * 4 ^ 5, (6)) to K", CalculationSettings{}, Context{});
    refused = 0;
    refuse_allocations = true;
    tree.nodes.reset();
    refuse_allocations = false;
    EXPECT_EQ(refused.load(), 0u) << "parsed";
  });
}

#ifndef TALLORA_TEST_ASAN
// The same under a real address-space limit: the tree is dropped when no memory is left at all.
TEST(ExprArena, TearingDownWorksWhenMemoryIsExhausted) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto arena = std::make_unique<ExprArena>();
    left_chain(*arena, 100000);
    mixed(*arena, 1000);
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
    arena.reset();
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
