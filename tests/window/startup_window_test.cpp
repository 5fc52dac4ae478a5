#include <gtest/gtest.h>

#include <thread>

#include "harness.hpp"
#include "webdriver.hpp"

namespace tallora::window_testing {
namespace {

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

  Child again({Programs::tallora()}, home.environment());
  EXPECT_EQ(again.wait(10s), 0);
  EXPECT_TRUE(wait_until([] { return windows_titled("Tallora").size() == 1; }, 5s));
  EXPECT_TRUE(first.running());
}

}  // namespace
}  // namespace tallora::window_testing
