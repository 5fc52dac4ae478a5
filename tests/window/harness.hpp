// Running the real application and the desktop's tools in window tests: child processes,
// a temporary home folder, X11 queries through xdotool, waiting for a state to come.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "service/stored_preferences.hpp"
#include "support/temp_home.hpp"

namespace tallora::window_testing {

using namespace std::chrono_literals;
using Environment = std::vector<std::pair<std::string, std::string>>;

/// A child process; killed when the object goes away unless it has ended.
class Child {
public:
  /// Starts `argv` with `environment` added to this process's. With `talk` the child's
  /// standard input and output are pipes for `send` and `read_line`.
  Child(std::vector<std::string> argv, const Environment& environment, bool talk = false);
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  /// The exit status once the child ends within `timeout` (stretched); none when it is still running
  /// (or ended by a signal).
  std::optional<int> wait(std::chrono::milliseconds timeout);
  bool running();
  void send(const std::string& line);
  /// One line of the child's output, or none after `timeout` (stretched by time_scale).
  std::optional<std::string> read_line(std::chrono::milliseconds timeout);

private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string buffered_;
  std::optional<int> status_;
};

/// Runs a tool to its end; its standard output.
std::string run_tool(const std::vector<std::string>& argv, const Environment& environment = {});

/// How many times longer than on a quiet machine a wait may last: TALLORA_WINDOW_TIME_SCALE, else 1.
/// A wait ends as soon as its state comes, so only a failure costs the stretched time.
double time_scale();

/// Polls `done` every 50 ms until it holds or `timeout` (stretched by time_scale) passes; whether it held.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);

using tallora::testing::TempHome;

/// X11 window ids of the windows whose title is exactly `title` (by default only those mapped
/// with some part on the screen).
std::vector<std::string> windows_titled(const std::string& title, bool visible_only = true);
/// Presses a key combination ("ctrl+shift+space") for the whole display.
void press_keys(const std::string& keys);

/// The paths the build gave this suite.
struct Programs {
  static std::string tallora();
  static std::string automation_host();
  static std::string grab_key();
  /// The windowed application telling its start-up moments on standard error.
  static std::string startup_marks();
  static std::string tray_watcher();
};

}  // namespace tallora::window_testing
