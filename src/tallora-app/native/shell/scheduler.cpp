#include "shell/scheduler.hpp"

#include <system_error>
#include <thread>
#include <utility>

#include "tallora-core/invariant.hpp"

namespace tallora::shell {

void ThreadScheduler::after(std::chrono::milliseconds delay, std::function<void()> task) {
  try {
    std::thread([delay, task = std::move(task)] {
      std::this_thread::sleep_for(delay);
      task();
    }).detach();
  } catch (const std::system_error&) {
    invariant_failure("failed to spawn thread");
  }
}

}  // namespace tallora::shell
