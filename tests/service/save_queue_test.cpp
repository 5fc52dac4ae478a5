#include "service/save_queue.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using tallora::service::CommandResult;
using tallora::service::SaveQueue;

/// Records which tasks ran and what each caller was answered, in order.
struct Log {
  std::mutex mutex;
  std::vector<std::string> ran;
  std::vector<std::string> answered;

  SaveQueue::Task task(std::string name, bool succeeds = true) {
    return [this, name, succeeds] {
      const std::lock_guard lock(mutex);
      ran.push_back(name);
      return succeeds ? CommandResult::success('"' + name + '"') : CommandResult::failure_message(name + " failed");
    };
  }
  SaveQueue::Answer answer(std::string caller) {
    return [this, caller](CommandResult result) {
      const std::lock_guard lock(mutex);
      answered.push_back(caller + (result.ok() ? " ok " : " error ") + result.json());
    };
  }
};

/// Holds the queue's thread in a task of its own until `open`, so that what is posted meanwhile waits.
class Gate {
public:
  explicit Gate(SaveQueue& queue) {
    queue.post(
        "gate",
        [this] {
          entered_.set_value();
          opened_.get_future().wait();
          return CommandResult::null();
        },
        [](CommandResult) {});
    entered_.get_future().wait();
  }
  void open() { opened_.set_value(); }

private:
  std::promise<void> entered_;
  std::promise<void> opened_;
};

TEST(SaveQueue, RunsTasksOffThePostingThreadInTheOrderPosted) {
  Log log;
  std::thread::id ran_on;
  {
    SaveQueue queue;
    queue.post(
        "load",
        [&ran_on, task = log.task("load")] {
          ran_on = std::this_thread::get_id();
          return task();
        },
        log.answer("first"));
    queue.post("save", log.task("save"), log.answer("second"));
    queue.post("load", log.task("load again"), log.answer("third"));
    queue.wait_idle();
  }
  EXPECT_NE(ran_on, std::this_thread::get_id());
  EXPECT_EQ(log.ran, (std::vector<std::string>{"load", "save", "load again"}));
  EXPECT_EQ(log.answered,
            (std::vector<std::string>{"first ok \"load\"", "second ok \"save\"", "third ok \"load again\""}));
}

struct WaitingRunCase {
  const char* name;
  std::vector<bool> succeeds;  // the waiting saves, oldest first
  std::vector<std::string> ran;
  std::vector<std::string> answered;
};

TEST(SaveQueue, WaitingSavesOfOneKindAreAnsweredByTheNewestThatSucceeds) {
  const std::vector<WaitingRunCase> cases = {
      {"the newest writes for all",
       {true, true, true},
       {"save 3"},
       {"caller 1 ok \"save 3\"", "caller 2 ok \"save 3\"", "caller 3 ok \"save 3\""}},
      {"a refused newest leaves the one before it to write",
       {true, true, false},
       {"save 3", "save 2"},
       {"caller 1 ok \"save 2\"", "caller 2 ok \"save 2\"", "caller 3 error \"save 3 failed\""}},
      {"every one failing is answered with its own failure",
       {false, false},
       {"save 2", "save 1"},
       {"caller 1 error \"save 1 failed\"", "caller 2 error \"save 2 failed\""}},
  };
  for (const auto& row : cases) {
    Log log;
    {
      SaveQueue queue;
      Gate gate(queue);
      for (std::size_t index = 0; index < row.succeeds.size(); ++index) {
        const std::string number = std::to_string(index + 1);
        queue.post("save", log.task("save " + number, row.succeeds[index]), log.answer("caller " + number));
      }
      gate.open();
      queue.wait_idle();
    }
    EXPECT_EQ(log.ran, row.ran) << row.name;
    EXPECT_EQ(log.answered, row.answered) << row.name;
  }
}

TEST(SaveQueue, AnotherKindBetweenTwoSavesKeepsBothInTheirPlace) {
  Log log;
  SaveQueue queue;
  Gate gate(queue);
  queue.post("save", log.task("save 1"), log.answer("save 1"));
  queue.post("load", log.task("load"), log.answer("load"));
  queue.post("save", log.task("save 2"), log.answer("save 2"));
  gate.open();
  queue.wait_idle();
  EXPECT_EQ(log.ran, (std::vector<std::string>{"save 1", "load", "save 2"}));
}

TEST(SaveQueue, DestroyingTheQueueFinishesEverySaveStillWaiting) {
  Log log;
  std::promise<void> opened;
  const std::shared_future<void> gate = opened.get_future().share();
  std::thread opener;
  {
    SaveQueue queue;
    queue.post(
        "gate",
        [gate] {
          gate.wait();
          return CommandResult::null();
        },
        [](CommandResult) {});
    queue.post("save", log.task("save"), log.answer("caller"));
    queue.post("load", log.task("load"), log.answer("loader"));
    // The quit comes while the saves wait.
    opener = std::thread([&opened] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      opened.set_value();
    });
  }
  opener.join();
  EXPECT_EQ(log.ran, (std::vector<std::string>{"save", "load"}));
  EXPECT_EQ(log.answered, (std::vector<std::string>{"caller ok \"save\"", "loader ok \"load\""}));
}

TEST(SaveQueue, ATaskThatThrowsIsAnsweredAsAFailureAndTheQueueGoesOn) {
  Log log;
  SaveQueue queue;
  queue.post(
      "save", []() -> CommandResult { throw std::runtime_error("disk"); }, log.answer("thrower"));
  queue.post("load", log.task("load"), log.answer("loader"));
  queue.wait_idle();
  EXPECT_EQ(log.answered, (std::vector<std::string>{"thrower error \"Tallora could not finish the command.\"",
                                                    "loader ok \"load\""}));
}

}  // namespace
