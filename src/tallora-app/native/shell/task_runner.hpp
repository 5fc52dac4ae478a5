// Where the evaluation commands run: off the thread that delivers commands.
#pragma once

#include <functional>

namespace tallora::shell {

/// Runs tasks on worker threads; several may run at once.
class TaskRunner {
public:
  virtual ~TaskRunner() = default;
  virtual void spawn(std::function<void()> task) = 0;
};

}  // namespace tallora::shell
