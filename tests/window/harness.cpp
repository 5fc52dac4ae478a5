/*
 * Test plumbing for window tests: it starts processes with an adjusted environment and talks to
 * them over stdin and stdout lines. It also runs X tools and collects their output, waits on
 * conditions, and finds windows by exact title. Child owns one spawned process and, when asked,
 * pipes to its stdin and stdout; its destructor kills and reaps the process if it is still
 * running. Every timeout passes through time_scale, so one environment variable slows all waits
 * alike. The program paths come from preprocessor macros.
 */
#include "harness.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

// The parent's environment, read by merged_environment.
extern char** environ;

namespace tallora::window_testing {

namespace {

#ifdef TALLORA_LSAN_SUPPRESSIONS
// The application quits normally, so LeakSanitizer checks it at exit; window/lsan.supp says why
// these options.
const Environment SANITIZER_ENVIRONMENT = {
    {"ASAN_OPTIONS", "detect_leaks=1:malloc_context_size=5"},
    {"LSAN_OPTIONS", std::string("use_tls=0:print_suppressions=0:suppressions=") + TALLORA_LSAN_SUPPRESSIONS},
};
#else
// Without a suppressions file nothing is added, and the merge just passes the parent environment
// through.
const Environment SANITIZER_ENVIRONMENT = {};
#endif

// Builds KEY=VALUE strings: the parent's entries whose names are not overridden come first, then
// every added pair. For example, a parent HOME=/root with an added HOME=/tmp/x drops the first
// entry and ends with HOME=/tmp/x. A parent entry without '=' is compared as a whole name.
std::vector<std::string> merged_environment(Environment added) {
  added.insert(added.end(), SANITIZER_ENVIRONMENT.begin(), SANITIZER_ENVIRONMENT.end());
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const auto name = text.substr(0, text.find('='));
    bool replaced = false;
    for (const auto& [key, value] : added) {
      replaced = replaced || name == key;
    }
    if (!replaced) {
      result.emplace_back(text);
    }
  }
  for (const auto& [key, value] : added) {
    result.push_back(key + "=" + value);
  }
  return result;
}

std::chrono::milliseconds stretched(std::chrono::milliseconds timeout) {
  // Scales by time_scale; for example, 5000 ms with a scale of 2 becomes 10000 ms.
  return std::chrono::milliseconds(static_cast<std::int64_t>(static_cast<double>(timeout.count()) * time_scale()));
}

// The returned pointers point into texts, so texts must outlive the result and must not grow. The
// trailing nullptr ends the array as exec-style calls require.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (auto& text : texts) {
    result.push_back(text.data());
  }
  result.push_back(nullptr);
  return result;
}

}  // namespace

// argv is taken by value because pointers needs mutable strings. posix_spawn does not search PATH,
// so argv[0] must be a path.
Child::Child(std::vector<std::string> argv, const Environment& environment, bool talk) {
  auto env = merged_environment(environment);
  auto arg_pointers = pointers(argv);
  auto env_pointers = pointers(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int to_child[2] = {-1, -1};
  int from_child[2] = {-1, -1};
  if (talk) {
    // O_CLOEXEC closes the original pipe ends in the child at exec. The dup2 copies on stdin and
    // stdout keep no such flag, so they stay open.
    if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) {
      throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
  }
  const int failed = posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, arg_pointers.data(), env_pointers.data());
  posix_spawn_file_actions_destroy(&actions);
  if (talk) {
    // The parent drops the child's ends, so a read sees end of file once the child's stdout
    // closes.
    close(to_child[0]);
    close(from_child[1]);
    input_ = to_child[1];
    output_ = from_child[0];
  }
  if (failed != 0) {
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(failed));
  }
}

Child::~Child() {
  // Killing and reaping here leaves no zombie behind when a test ends early.
  if (running()) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (input_ >= 0) {
    close(input_);
  }
  if (output_ >= 0) {
    close(output_);
  }
}

bool Child::running() {
  // Once reaped, the cached status answers later calls, because the pid can no longer be waited
  // on.
  if (status_ || pid_ < 0) {
    return false;
  }
  int status = 0;
  const pid_t ended = waitpid(pid_, &status, WNOHANG);
  if (ended == pid_) {
    // A process ended by a signal is recorded as -1, which wait reports as nullopt.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
  }
  return true;
}

std::optional<int> Child::wait(std::chrono::milliseconds timeout) {
  if (!wait_until([this] { return !running(); }, timeout)) {
    return std::nullopt;
  }
  // nullopt covers both a timeout and an end by signal.
  return status_ == -1 ? std::nullopt : status_;
}

void Child::send(const std::string& line) {
  const std::string text = line + "\n";
  (void)!write(input_, text.data(), text.size());
}

std::optional<std::string> Child::read_line(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + stretched(timeout);
  for (;;) {
    // Lines already buffered are returned before anything new is read; the newline is dropped.
    if (auto end = buffered_.find('\n'); end != std::string::npos) {
      std::string line = buffered_.substr(0, end);
      buffered_.erase(0, end + 1);
      return line;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      return std::nullopt;
    }
    pollfd ready{output_, POLLIN, 0};
    // On a timeout or an interrupted poll the loop goes round and lets the deadline check decide.
    if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
      continue;
    }
    char chunk[4096];
    const ssize_t got = read(output_, chunk, sizeof chunk);
    // At end of file or on an error, any partial line stays buffered and nullopt is returned.
    if (got <= 0) {
      return std::nullopt;
    }
    buffered_.append(chunk, static_cast<std::size_t>(got));
  }
}

std::string run_tool(const std::vector<std::string>& argv, const Environment& environment) {
  auto env = merged_environment(environment);
  auto args = argv;
  auto arg_pointers = pointers(args);
  auto env_pointers = pointers(env);
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  pid_t pid = -1;
  // posix_spawnp searches PATH, so plain tool names such as xdotool are enough. Only stdout is
  // captured.
  const int failed = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, arg_pointers.data(), env_pointers.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed, or the read loop would never see end of file.
  close(out[1]);
  std::string text;
  // If the spawn fails, nothing is read and an empty string is returned.
  if (failed == 0) {
    char chunk[4096];
    ssize_t got = 0;
    while ((got = read(out[0], chunk, sizeof chunk)) > 0) {
      text.append(chunk, static_cast<std::size_t>(got));
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  close(out[0]);
  return text;
}

double time_scale() {
  // Computed once per process. A missing, non-numeric or non-positive value gives 1.0, so "2.5"
  // stretches every wait by 2.5 and "0" leaves waits unchanged.
  static const double scale = [] {
    const char* text = std::getenv("TALLORA_WINDOW_TIME_SCALE");
    const double value = text != nullptr ? std::atof(text) : 0.0;
    return value > 0.0 ? value : 1.0;
  }();
  return scale;
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + stretched(timeout);
  // done is checked before the deadline, so a condition already true succeeds even with a zero
  // timeout. Polling runs every 50 ms.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

namespace {

/// Whether any of the X window `id` lies on the screen: a window mapped away from it, where
/// the application lets its page draw ahead, is no window the user sees.
bool on_screen(const std::string& id) {
  // Without a display, the window is counted as shown, which keeps xdotool's visible result
  // unchanged.
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    return true;
  }
  // A window may vanish between the search and this query. The silent handler keeps such X errors
  // from ending the process.
  auto* previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  XWindowAttributes attributes{};
  bool shown = true;
  if (XGetWindowAttributes(display, static_cast<Window>(std::stoul(id)), &attributes) != 0) {
    const int screen = DefaultScreen(display);
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display, static_cast<Window>(std::stoul(id)), DefaultRootWindow(display), 0, 0, &x, &y,
                          &child);
    // Counts the window as shown if any part of it overlaps the screen. For example, on a
    // 1920-wide screen, x = -2000 with width 800 gives a right edge of -1200, so the window is off
    // screen.
    shown = x < DisplayWidth(display, screen) && y < DisplayHeight(display, screen) && x + attributes.width > 0 &&
            y + attributes.height > 0;
  }
  // Flushing before the old handler returns means any pending error still reaches the silent one.
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return shown;
}

}  // namespace

std::vector<std::string> windows_titled(const std::string& title, bool visible_only) {
  std::vector<std::string> argv{"xdotool", "search"};
  if (visible_only) {
    argv.emplace_back("--onlyvisible");
  }
  // The anchors make the name pattern match the whole title, so the main window's title does not
  // also match the settings window's longer one.
  argv.insert(argv.end(), {"--name", "^" + title + "$"});
  const std::string text = run_tool(argv);
  std::vector<std::string> ids;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) {
      end = text.size();
    }
    // Empty lines are skipped. With visible_only, windows placed off screen are dropped as well.
    if (end > start && (!visible_only || on_screen(text.substr(start, end - start)))) {
      ids.push_back(text.substr(start, end - start));
    }
    start = end + 1;
  }
  return ids;
}

void press_keys(const std::string& keys) { (void)run_tool({"xdotool", "key", keys}); }

std::string Programs::tallora() { return TALLORA_BINARY; }
std::string Programs::automation_host() { return TALLORA_AUTOMATION_HOST; }
std::string Programs::startup_marks() { return TALLORA_STARTUP_MARKS; }
std::string Programs::grab_key() { return TALLORA_GRAB_KEY; }
std::string Programs::tray_watcher() { return TALLORA_TRAY_WATCHER; }

}  // namespace tallora::window_testing
