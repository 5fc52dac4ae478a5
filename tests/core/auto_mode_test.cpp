// The automatic parsing mode decides between its strict and implicit attempts without throwing:
// a failed attempt is a value. Every C++ throw of this test program is counted.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>

#include "small_stack.hpp"
#include "tallora-core/evaluator.hpp"

#ifndef TALLORA_TEST_ASAN  // AddressSanitizer has its own __cxa_throw

namespace {
std::atomic<std::size_t> throws{0};
}

// The C++ runtime's throw, declared as the library itself declares it.
extern "C" [[noreturn]] void __cxa_throw(void* object, void* type, void (*destroy)(void*)) {
  using Throw = void (*)(void*, void*, void (*)(void*));
  static const auto real = reinterpret_cast<Throw>(dlsym(RTLD_NEXT, "__cxa_throw"));
  throws.fetch_add(1, std::memory_order_relaxed);
  real(object, type, destroy);
  __builtin_unreachable();
}

namespace tallora {
namespace {

TEST(AutoMode, DecidesWithoutThrowing) {
  CalculationSettings settings;
  settings.complex_mode = true;
  Context context;
  context.emplace("x", Value::real(Number::integer(2)));
  // Each of these fails its strict attempt and succeeds in the implicit one.
  for (std::string_view text : {"5 lb to kg", "2 pi", "(2 3)", "x(3) + 1", "3 m * 2 s", "2x^2 - 1", "100 C to F"}) {
    throws = 0;
    const Value v = evaluate(text, context, settings);
    EXPECT_EQ(throws.load(), 0u) << text;
  }
  // A document line too, with its assignment.
  throws = 0;
  const StatementValue assigned = evaluate_statement("d = 3 km to mi", context, settings, Assignments::Allowed);
  EXPECT_EQ(throws.load(), 0u);
  EXPECT_EQ(assigned.assigned, "d");
  // A statement that fails in both attempts throws its one error.
  throws = 0;
  EXPECT_THROW(evaluate("2 +", context, settings), CalcError);
  EXPECT_EQ(throws.load(), 1u);
}

}  // namespace
}  // namespace tallora

#endif
