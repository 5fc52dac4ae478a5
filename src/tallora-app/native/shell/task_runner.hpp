// Where the evaluation commands run: off the thread that delivers commands.
#pragma once

#include <functional>

#include "service/worker_pool.hpp"

namespace tallora::shell {

/// Runs tasks on worker threads; several may run at once.
class TaskRunner {
public:
  virtual ~TaskRunner() = default;
  virtual void spawn(std::function<void()> task) = 0;
};

/// The service's worker pool as the dispatcher's task runner.
class WorkerPoolRunner final : public TaskRunner {
public:
  explicit WorkerPoolRunner(service::WorkerPool& pool) : pool_(pool) {}
  void spawn(std::function<void()> task) override { pool_.post(std::move(task)); }

private:
  service::WorkerPool& pool_;
};

}  // namespace tallora::shell
