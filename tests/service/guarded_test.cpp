#include "service/guarded.hpp"

#include <atomic>
#include <stdexcept>

#include <gtest/gtest.h>

#include "service/worker_pool.hpp"

namespace tallora::service {
namespace {

TEST(Guarded, FailureInsideTheLockPoisonsItForGood) {
  Guarded<int> g(1);
  EXPECT_TRUE(g.with([](int& v) { v = 2; }));
  EXPECT_THROW(g.with([](int& v) {
    v = 3;
    throw std::runtime_error("holder failed");
  }),
               std::runtime_error);
  EXPECT_TRUE(g.poisoned());
  bool ran = false;
  EXPECT_FALSE(g.with([&](int&) { ran = true; }));
  EXPECT_FALSE(ran);
  int seen = 0;
  g.with_even_if_poisoned([&](int& v) { seen = v; });
  EXPECT_EQ(seen, 3);
}

TEST(WorkerPool, RunsTasksConcurrentlyAndSurvivesThrowingOnes) {
  WorkerPool pool(4);
  std::atomic<int> done{0};
  for (int i = 0; i < 100; ++i)
    pool.post([&, i] {
      if (i % 10 == 0) throw std::runtime_error("task failed");
      done.fetch_add(1);
    });
  pool.wait_idle();
  EXPECT_EQ(done.load(), 90);

  // Two tasks that each wait for the other finish only if they overlap.
  std::atomic<int> arrived{0};
  for (int i = 0; i < 2; ++i)
    pool.post([&] {
      arrived.fetch_add(1);
      while (arrived.load() < 2) std::this_thread::yield();
    });
  pool.wait_idle();
  EXPECT_EQ(arrived.load(), 2);
}

}  // namespace
}  // namespace tallora::service
