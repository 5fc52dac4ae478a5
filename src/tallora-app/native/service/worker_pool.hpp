// A fixed set of worker threads that run posted tasks, created once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tallora::service {

class WorkerPool {
public:
  /// Starts `threads` workers (at least one).
  explicit WorkerPool(std::size_t threads);
  /// Runs every task already posted, then joins the workers.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  /// Queues a task; some worker runs it soon. A task answers its own failures: what escapes is dropped.
  void post(std::function<void()> task);
  /// Waits until every task posted so far has finished.
  void wait_idle();
  std::size_t size() const { return workers_.size(); }

private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> queue_;
  std::size_t running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace tallora::service
