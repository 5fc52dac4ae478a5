// The thread the saved files are written on: a save leaves the thread that delivers commands,
// saves are written in the order they arrive, and a burst of saves of one file costs one write.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "service/command_result.hpp"

namespace tallora::service {

/// Runs tasks on a thread of its own, one at a time, in the order they were posted. A run of
/// tasks of one kind that wait side by side is run newest first until one succeeds: that one's
/// answer is also the answer of every older one, which never runs (the newer content replaces
/// theirs), and a newer one that failed keeps its own failure. Answers go out in the order the
/// tasks were posted, from the queue's thread.
class SaveQueue {
public:
  using Task = std::function<CommandResult()>;
  using Answer = std::function<void(CommandResult)>;

  SaveQueue();
  /// Runs and answers every task still waiting, then stops the thread: nothing posted is lost.
  ~SaveQueue();
  SaveQueue(const SaveQueue&) = delete;
  SaveQueue& operator=(const SaveQueue&) = delete;

  /// Queues `task`; `answer` gets its result, or the result of a newer task of the same kind.
  /// A task that throws is answered as a failure.
  void post(std::string kind, Task task, Answer answer);
  /// Waits until every task posted so far has been answered.
  void wait_idle();

private:
  struct Entry {
    std::string kind;
    Task task;
    Answer answer;
  };

  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Entry> queue_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tallora::service
