// The one way onto the GTK main loop: tasks queued with g_idle_add.
#pragma once

#include <functional>
#include <future>
#include <type_traits>

namespace tallora::desktop {

/// Marks the calling thread as the one that runs the GTK main loop.
void adopt_main_thread();
bool on_main_thread();

/// Queues `task` to run on the main loop. Safe from any thread.
void dispatch(std::function<void()> task);

/// Runs `work` on the main thread and returns its result: directly when called there,
/// else through `dispatch`, waiting for it.
template <typename Work>
auto run_on_main(Work&& work) -> std::invoke_result_t<Work&> {
  if (on_main_thread()) {
    return work();
  }
  using Result = std::invoke_result_t<Work&>;
  std::packaged_task<Result()> task(std::forward<Work>(work));
  auto result = task.get_future();
  dispatch([&task] { task(); });
  return result.get();
}

}  // namespace tallora::desktop
