// Delayed background work of the window layer (reveal fallback, widget warm-up, size saver).
#pragma once

#include <chrono>
#include <functional>

namespace tallora::shell {

/// Runs a task once after a delay, off the main thread.
class Scheduler {
public:
  virtual ~Scheduler() = default;
  virtual void after(std::chrono::milliseconds delay, std::function<void()> task) = 0;
};

/// Each task on a detached thread of its own that sleeps, then runs it. A thread that
/// cannot be started ends the process ("failed to spawn thread").
class ThreadScheduler final : public Scheduler {
public:
  void after(std::chrono::milliseconds delay, std::function<void()> task) override;
};

}  // namespace tallora::shell
