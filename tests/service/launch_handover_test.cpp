#include "service/launch_handover.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_home.hpp"

namespace tallora::service::handover {
namespace {

using Arguments = std::vector<std::string>;

/// Sets (or unsets) an environment variable for the test's length.
class ScopedVariable {
public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
  }
  ~ScopedVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(LaunchHandover, ArgumentsCrossUnchangedAndOtherBytesAreNoRequest) {
  for (const Arguments& arguments : std::vector<Arguments>{{},
                                                           {"/usr/bin/tallora"},
                                                           {"/usr/bin/tallora", "--minimized", "-psn_0_1"},
                                                           {"tallora", "", "two\nlines", "π ≈ 3.14"}}) {
    EXPECT_EQ(decode(encode(arguments)), arguments);
  }
  const std::string request = encode(Arguments{"tallora", "--minimized"});
  EXPECT_EQ(decode(request.substr(0, request.size() - 1)), std::nullopt);  // cut short
  EXPECT_EQ(decode(""), std::nullopt);
  EXPECT_EQ(decode(std::string("tallora-launch 2\n") + "tallora" + '\0'), std::nullopt);
  EXPECT_EQ(decode(std::string("tallora") + '\0'), std::nullopt);
}

TEST(LaunchHandover, TheSocketIsNamedAfterTheSessionBusInTheRuntimeFolderElseTheDataFolder) {
  const testing::TempHome home;
  const ScopedVariable home_variable("HOME", home.path().string());
  const ScopedVariable runtime("XDG_RUNTIME_DIR", "/run/user/1000");
  {
    const ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    EXPECT_EQ(socket_path(), std::nullopt);  // no session to tell apart
  }
  const ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/tmp/bus-one");
  const auto first = socket_path();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->parent_path(), "/run/user/1000");
  EXPECT_EQ(socket_path(), first);
  {
    const ScopedVariable other("DBUS_SESSION_BUS_ADDRESS", "unix:path=/tmp/bus-two");
    EXPECT_NE(socket_path(), first);
  }
  {
    const ScopedVariable unset("XDG_RUNTIME_DIR", std::nullopt);
    const auto in_data = socket_path();
    ASSERT_TRUE(in_data);
    EXPECT_EQ(in_data->parent_path(), home.data_folder());
    EXPECT_EQ(in_data->filename(), first->filename());
  }
  const ScopedVariable deep("XDG_RUNTIME_DIR", "/" + std::string(120, 'x'));
  EXPECT_EQ(socket_path(), std::nullopt);  // longer than a socket's address
}

/// The running instance's part, on a thread: takes one launch and answers `answer` (or nothing).
std::optional<Arguments> serve_one(int listener, bool answer) {
  pollfd wait{listener, POLLIN, 0};
  if (::poll(&wait, 1, 5000) != 1) return std::nullopt;
  const int connection = ::accept(listener, nullptr, nullptr);
  if (connection < 0) return std::nullopt;
  EXPECT_TRUE(peer_is_own_user(connection));
  std::string request;
  char buffer[256];
  for (;;) {
    pollfd readable{connection, POLLIN, 0};
    (void)::poll(&readable, 1, 5000);
    const ssize_t got = ::recv(connection, buffer, sizeof(buffer), 0);
    if (got > 0) {
      request.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EAGAIN) continue;
    break;
  }
  auto arguments = decode(request);
  if (answer)
    (void)::send(connection, &taken, 1, MSG_NOSIGNAL);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ::close(connection);
  return arguments;
}

class LaunchHandoverSocket : public ::testing::Test {
protected:
  testing::TempHome home;
  ScopedVariable runtime{"XDG_RUNTIME_DIR", home.path().string()};
  ScopedVariable bus{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/tmp/handover-test-bus"};
  std::filesystem::path path = *socket_path();
};

TEST_F(LaunchHandoverSocket, ARunningInstanceTakesTheArgumentsAndTheLaunchEnds) {
  const int listener = listen_at(path);
  ASSERT_GE(listener, 0);
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600U);

  std::optional<Arguments> received;
  std::thread instance([&] { received = serve_one(listener, true); });
  const Arguments launch{"/usr/bin/tallora", "-psn_0_1"};
  EXPECT_TRUE(hand_over(launch));
  instance.join();
  EXPECT_EQ(received, launch);
  ::close(listener);
}

TEST_F(LaunchHandoverSocket, WithoutAnAnsweringInstanceTheLaunchStartsItself) {
  EXPECT_FALSE(hand_over(Arguments{"tallora"}));  // nothing at the path

  // A socket its instance left behind when it ended.
  int listener = listen_at(path);
  ASSERT_GE(listener, 0);
  ::close(listener);
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_FALSE(hand_over(Arguments{"tallora"}));

  // An instance that takes the request and never answers is given up on.
  listener = listen_at(path);  // replaces the stale one
  ASSERT_GE(listener, 0);
  std::thread silent([&] { (void)serve_one(listener, false); });
  EXPECT_FALSE(hand_over(Arguments{"tallora"}, 100));
  silent.join();
  ::close(listener);
}

}  // namespace
}  // namespace tallora::service::handover
