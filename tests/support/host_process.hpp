// Runs tallora-host as a child process with its own HOME and talks to it in JSON lines.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "service/json_writer.hpp"

// Declared here so the constructor can copy the parent's environment into the child's, replacing
// only HOME.
extern char** environ;

namespace tallora::testing {

/// One answer and the effect and event lines written before it.
struct Exchange {
  // The first line read that carries an "id"; ok, value and error read it through at, which throws
  // when the key is absent.
  nlohmann::json answer;
  // Lines without an "id" that arrived before the answer, in the order the host wrote them.
  std::vector<nlohmann::json> before;

  bool ok() const { return answer.at("ok").get<bool>(); }
  const nlohmann::json& value() const { return answer.at("value"); }
  const nlohmann::json& error() const { return answer.at("error"); }
};

// Owns one spawned host, the write end of its stdin and the read end of its stdout. Requests go
// out through send or call, and lines come back through read_line or read_answer. finish, or the
// destructor, closes the input, drains the output and reaps the child exactly once.
class HostProcess {
public:
  /// `wrapper` runs the host (prlimit, timeout, ...); the host leads a process group of its own.
  explicit HostProcess(const std::filesystem::path& home, const std::vector<std::string>& wrapper = {}) {
    // O_CLOEXEC keeps the parent's ends out of the child; dup2 onto 0 and 1 gives the child copies
    // without the flag, so its stdin and stdout survive exec.
    int to_child[2];
    int from_child[2];
    if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; ++e) {
      // Any inherited HOME is dropped so the child sees exactly one, the given home.
      if (std::string_view(*e).starts_with("HOME=")) continue;
      env_text.emplace_back(*e);
    }
    env_text.push_back("HOME=" + home.string());
    std::vector<char*> env;
    // These pointers point into env_text's strings, which must stay alive and unmodified until
    // posix_spawnp returns.
    for (std::string& item : env_text) env.push_back(item.data());
    env.push_back(nullptr);
    std::vector<std::string> args = wrapper;
    // The host path goes after the wrapper, so wrapper {"timeout", "30"} runs "timeout 30 <host>".
    // posix_spawnp looks args[0] up on PATH.
    args.emplace_back(TALLORA_HOST);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Process group 0 makes the child lead a new group whose id equals its pid, which is why
    // group_ is set to pid_ below.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    if (posix_spawnp(&pid_, args[0].c_str(), &actions, &attributes, argv.data(), env.data()) != 0) {
      throw std::runtime_error("cannot start " + args[0]);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    group_ = pid_;
    // The parent closes the child's ends. Otherwise reading out_ would never see end of file, and
    // the host would never see its stdin close.
    close(to_child[0]);
    close(from_child[1]);
    in_ = to_child[1];
    out_ = from_child[0];
  }

  ~HostProcess() {
    // finish sets pid_ to -1, so a host already finished is not waited for twice.
    if (pid_ > 0) finish();
  }
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  // The loop handles partial writes. Each written piece enters the transcript with its own "> "
  // prefix.
  void send_line(std::string line) {
    line += '\n';
    std::string_view rest = line;
    while (!rest.empty()) {
      const ssize_t n = write(in_, rest.data(), rest.size());
      if (n <= 0) throw std::runtime_error("the host stopped reading");
      transcript_ += "> " + std::string(rest.substr(0, static_cast<std::size_t>(n)));
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  void send(int id, std::string_view window, std::string_view cmd, const nlohmann::json& args,
            std::optional<std::string> origin = std::nullopt) {
    // The request shape is {"id", "window", "cmd", "args"}, plus "origin" only when one is given.
    nlohmann::json request = {{"id", id}, {"window", window}, {"cmd", cmd}, {"args", args}};
    if (origin) request["origin"] = *origin;
    send_line(service::compact_text(request));
  }

  /// The next line, or none when the host closed its output or said nothing for ten seconds.
  std::optional<std::string> read_line() {
    for (;;) {
      // A complete line already buffered is returned before polling again. The newline is
      // stripped, and the bytes after it stay in buffer_.
      if (const auto end = buffer_.find('\n'); end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        transcript_ += "< " + line + "\n";
        buffer_.erase(0, end + 1);
        return line;
      }
      pollfd fd{out_, POLLIN, 0};
      // The timeout is 10000 ms; a poll error and a timeout both end the read with no line.
      if (poll(&fd, 1, 10000) <= 0) return std::nullopt;
      char chunk[4096];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      // Zero means end of file. A trailing fragment without a newline stays in buffer_ and is
      // never returned.
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  /// Sends one request and reads up to its answer; throws when the host dies or hangs.
  Exchange call(std::string_view window, std::string_view cmd, const nlohmann::json& args = nlohmann::json::object(),
                std::optional<std::string> origin = std::nullopt) {
    // Ids count up from 1 for each HostProcess and pair a request with its answer.
    const int id = next_id_++;
    send(id, window, cmd, args, std::move(origin));
    return read_answer(id);
  }

  // Reads until any line with an "id"; a different id throws, with the last 3000 characters of the
  // transcript attached. json::parse throws on a line that is not JSON.
  Exchange read_answer(const nlohmann::json& id) {
    Exchange exchange;
    for (;;) {
      const auto line = read_line();
      if (!line) throw std::runtime_error("no answer from the host for id " + service::compact_text(id));
      nlohmann::json value = nlohmann::json::parse(*line);
      if (value.contains("id")) {
        if (value["id"] != id)
          throw std::runtime_error("answer out of turn: " + *line + "\n" +
                                   transcript_.substr(transcript_.size() > 3000 ? transcript_.size() - 3000 : 0));
        exchange.answer = std::move(value);
        return exchange;
      }
      exchange.before.push_back(std::move(value));
    }
  }

  /// Closes the host's input, collects what it still writes and answers its exit status.
  /// Whether no process of the host's group is left (after `finish`).
  bool group_gone() const { return group_ > 0 && kill(-group_, 0) != 0 && errno == ESRCH; }

  // Closing in_ gives the host end of file on its stdin. Its remaining lines are drained, into
  // rest when given, until end of file or ten silent seconds, and then waitpid blocks until the
  // host exits.
  int finish(std::vector<std::string>* rest = nullptr) {
    if (in_ >= 0) {
      close(in_);
      in_ = -1;
    }
    while (auto line = read_line()) {
      if (rest != nullptr) rest->push_back(*line);
    }
    close(out_);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    // A normal exit gives its exit code; a death by signal gives 128 plus the signal number, so
    // SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

private:
  pid_t pid_ = -1;
  // Kept apart from pid_, which finish clears, so the group can still be probed after the child
  // has been reaped.
  pid_t group_ = -1;
  int in_ = -1;
  int out_ = -1;
  int next_id_ = 1;
  // Bytes read from the host that do not yet end in a newline.
  std::string buffer_;
  // Both directions of traffic, sent lines marked "> " and received lines "< ", used for the
  // out-of-turn error text.
  std::string transcript_;
};

}  // namespace tallora::testing
