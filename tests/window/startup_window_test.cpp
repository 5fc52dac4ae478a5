#include <gtest/gtest.h>

#include <sys/types.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "desktop/rendering.hpp"
#include "harness.hpp"
#include "service/launch_handover.hpp"
#include "webdriver.hpp"

namespace tallora::window_testing {
namespace {

using desktop::cpu_raster_variable;
using desktop::has_render_node;

/// The handle of the page whose address ends with `page`, or empty.
std::string handle_of(WebDriverSession& session, const std::string& page) {
  for (const auto& handle : session.window_handles()) {
    session.switch_to(handle);
    if (session.url().ends_with(page)) {
      return handle;
    }
  }
  return {};
}

/// A /proc file of a process as text ("" when it is gone); NUL separators stay in.
std::string proc_file(pid_t pid, const char* name) {
  std::ifstream file(std::filesystem::path("/proc") / std::to_string(pid) / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

std::vector<pid_t> processes() {
  std::vector<pid_t> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) {
      found.push_back(static_cast<pid_t>(std::stol(name)));
    }
  }
  return found;
}

/// The process running `program` with HOME at `home`, or -1. Other suites run their own
/// copies at the same time, each with a home of its own.
pid_t process_of(const std::string& program, const std::filesystem::path& home) {
  const std::string home_entry = "HOME=" + home.string() + '\0';
  for (const pid_t pid : processes()) {
    std::error_code error;
    if (std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error) == program &&
        ('\0' + proc_file(pid, "environ")).find('\0' + home_entry) != std::string::npos) {
      return pid;
    }
  }
  return -1;
}

/// The children of `parent` that run the program whose (shortened) name is `comm`.
std::vector<pid_t> children_named(pid_t parent, const std::string& comm) {
  std::vector<pid_t> children;
  for (const pid_t pid : processes()) {
    const std::string stat = proc_file(pid, "stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos || proc_file(pid, "comm") != comm + '\n') continue;
    // After the name: " <state> <parent pid> ..."
    if (std::stol(stat.substr(close + 4)) == parent) children.push_back(pid);
  }
  return children;
}

TEST(WindowStartup, TheThreeWindowsShareOneWebProcess) {
  const TempHome home;
  WebDriverSession session(Programs::automation_host(), home.environment());
  ASSERT_TRUE(wait_until([] { return windows_titled("Tallora").size() == 1; }, 5s));
  ASSERT_TRUE(wait_until([&] { return session.window_handles().size() == 2; }, 5s)) << "the widget's warm-up";
  ASSERT_TRUE(session.invoke("show_settings_window")["ok"].get<bool>());
  ASSERT_TRUE(wait_until([] { return windows_titled("Tallora Settings").size() == 1; }, 5s));

  const pid_t host = process_of(Programs::automation_host(), home.path());
  ASSERT_NE(host, -1);
  EXPECT_EQ(children_named(host, "WebKitWebProces").size(), 1U);
}

TEST(WindowStartup, WithoutAGpuTheWebProcessRasterizesOnTheCpu) {
  const TempHome home;
  WebDriverSession session(Programs::automation_host(), home.environment());
  ASSERT_TRUE(wait_until([] { return windows_titled("Tallora").size() == 1; }, 5s));
  const pid_t host = process_of(Programs::automation_host(), home.path());
  ASSERT_NE(host, -1);
  const auto web = children_named(host, "WebKitWebProces");
  ASSERT_EQ(web.size(), 1U);
  const std::string variable = std::string("\0", 1) + cpu_raster_variable + "=1" + '\0';
  const bool cpu_raster = ('\0' + proc_file(web.front(), "environ")).find(variable) != std::string::npos;
  // The suite may run where the user set the variable; then it is theirs to keep.
  if (std::getenv(cpu_raster_variable) == nullptr) {
    EXPECT_EQ(cpu_raster, !has_render_node());
  }
}

TEST(WindowStartup, TheMainWindowIsRevealedOnceAndTheWidgetIsWarmedUpHidden) {
  const TempHome home;
  WebDriverSession session(Programs::automation_host(), home.environment());
  EXPECT_TRUE(wait_until([] { return windows_titled("Tallora").size() == 1; }, 5s));

  // The warm-up makes the widget's page 1.5 s after start, without showing it.
  EXPECT_TRUE(wait_until([&] { return session.window_handles().size() == 2; }, 5s));
  ASSERT_FALSE(handle_of(session, "/widget.html").empty());
  EXPECT_EQ(session.execute("return document.visibilityState"), "hidden");
  EXPECT_TRUE(windows_titled("Tallora Widget").empty());
  EXPECT_EQ(windows_titled("Tallora").size(), 1U);
}

TEST(WindowStartup, ASecondLaunchShowsTheRunningInstanceUnlessMinimizedAndEnds) {
  const TempHome home;
  Child first({Programs::tallora(), "--minimized"}, home.environment());
  // Past the reveal fallback's time: a minimized start shows nothing.
  std::this_thread::sleep_for(2500ms);
  EXPECT_TRUE(windows_titled("Tallora").empty());

  Child quiet({Programs::tallora(), "--minimized"}, home.environment());
  EXPECT_EQ(quiet.wait(10s), 0);
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(windows_titled("Tallora").empty());

  // The instance takes second launches on its socket, before they load the toolkit.
  const std::string own_home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
  ::setenv("HOME", home.path().c_str(), 1);  // where the program looks, when there is no runtime folder
  const auto socket = service::handover::socket_path();
  ::setenv("HOME", own_home.c_str(), 1);
  ASSERT_TRUE(socket);
  EXPECT_TRUE(std::filesystem::is_socket(*socket));

  Child again({Programs::tallora()}, home.environment());
  EXPECT_EQ(again.wait(10s), 0);
  EXPECT_TRUE(wait_until([] { return windows_titled("Tallora").size() == 1; }, 5s));
  EXPECT_TRUE(first.running());

  // An expression is evaluated by the launch itself, whatever runs.
  Child evaluate({Programs::tallora(), "2+2"}, home.environment(), true);
  EXPECT_EQ(evaluate.read_line(5s), "4");
  EXPECT_EQ(evaluate.wait(5s), 0);
  EXPECT_EQ(windows_titled("Tallora").size(), 1U);
  EXPECT_TRUE(first.running());
}

}  // namespace
}  // namespace tallora::window_testing
