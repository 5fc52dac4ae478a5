// Delayed work of the window layer (reveal fallback, widget warm-up, size saver).
#pragma once

#include <chrono>
#include <functional>

namespace tallora::shell {

/// Runs a task once after a delay, on the main loop, like every other piece of the desktop
/// logic. A task that has not run when the scheduler goes away never runs.
class Scheduler {
public:
  virtual ~Scheduler() = default;
  virtual void after(std::chrono::milliseconds delay, std::function<void()> task) = 0;
};

}  // namespace tallora::shell
