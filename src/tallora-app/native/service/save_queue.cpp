/*
 * Runs posted save tasks on one worker thread that the constructor starts and the destructor
 * joins. post, wait_idle and the worker share the deque, busy_ and stopping_ under one mutex. The
 * worker takes the run of same-kind entries at the front, runs them newest first until one
 * succeeds, and answers each of them in posted order with the lock released.
 */
#include "service/save_queue.hpp"

#include <optional>
#include <vector>

namespace tallora::service {
namespace {

CommandResult run_task(const SaveQueue::Task& task) {
  try {
    return task();
  } catch (...) {
    // Any exception becomes a failure result, so one throwing task cannot end the worker thread.
    return CommandResult::failure_message("Tallora could not finish the command.");
  }
}

}  // namespace

SaveQueue::SaveQueue() : thread_([this] { work(); }) {}

SaveQueue::~SaveQueue() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void SaveQueue::post(std::string kind, Task task, Answer answer) {
  {
    const std::lock_guard lock(mutex_);
    queue_.push_back(Entry{std::move(kind), std::move(task), std::move(answer)});
  }
  wake_.notify_one();
}

void SaveQueue::wait_idle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void SaveQueue::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // stopping_ alone does not return: the queue is drained first, so the destructor still gets
    // every posted entry answered.
    if (queue_.empty()) return;  // stopping, and everything has been answered

    // The run of waiting tasks of the front's kind.
    std::vector<Entry> run;
    const std::string kind = queue_.front().kind;
    while (!queue_.empty() && queue_.front().kind == kind) {
      run.push_back(std::move(queue_.front()));
      queue_.pop_front();
    }
    busy_ = true;
    lock.unlock();

    std::vector<std::optional<CommandResult>> results(run.size());
    // Example: for the run A, B, C where C fails and B succeeds, C keeps its failure and A gets
    // B's result without running. If none succeeds, every task runs and keeps its own result.
    for (std::size_t index = run.size(); index-- > 0;) {
      results[index] = run_task(run[index].task);
      if (results[index]->ok()) {
        for (std::size_t older = 0; older < index; ++older) results[older] = results[index];
        break;
      }
    }
    for (std::size_t index = 0; index < run.size(); ++index) {
      try {
        run[index].answer(std::move(*results[index]));
      } catch (...) {
        // An answer that cannot be delivered must not stop the saves behind it.
      }
    }
    run.clear();

    lock.lock();
    busy_ = false;
    // idle_ is notified only when nothing was posted in the meantime; wait_idle's predicate also
    // requires busy_ to be false.
    if (queue_.empty()) idle_.notify_all();
  }
}

}  // namespace tallora::service
