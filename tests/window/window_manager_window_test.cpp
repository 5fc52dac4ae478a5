// Checks that need a window manager: keep-above, taskbar hints, focus and close requests.
#include <gtest/gtest.h>

#include <thread>

#include "harness.hpp"

namespace tallora::window_testing {
namespace {

class WithWindowManager : public ::testing::Test {
protected:
  WithWindowManager() {
    EXPECT_TRUE(wait_until(
        [] {
          return run_tool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") != std::string::npos;
        },
        5s));
  }
  static std::string state_of(const std::string& window) { return run_tool({"xprop", "-id", window, "_NET_WM_STATE"}); }
  static std::string only(const std::string& title) {
    const auto found = windows_titled(title);
    return found.size() == 1 ? found.front() : std::string();
  }
  /// Asks the window manager to close the focused window, as Alt+F4 does.
  static void close_focused(const std::string& window) {
    (void)run_tool({"xdotool", "windowactivate", "--sync", window});
    press_keys("alt+F4");
  }

  Child window_manager{{"/usr/bin/openbox", "--sm-disable"}, {}};
  TempHome home;
};

TEST_F(WithWindowManager, TheWidgetStaysOnTopOutOfTheTaskbarAndTakesTheFocusWhenSummoned) {
  Child app({Programs::tallora()}, home.environment());
  ASSERT_TRUE(wait_until([] { return !only("Tallora").empty(); }, 5s));
  const auto main_window = only("Tallora");
  EXPECT_EQ(state_of(main_window).find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos);

  press_keys("ctrl+shift+space");
  ASSERT_TRUE(wait_until([] { return !only("Tallora Widget").empty(); }, 3s));
  const auto widget = only("Tallora Widget");
  const auto state = state_of(widget);
  EXPECT_NE(state.find("_NET_WM_STATE_ABOVE"), std::string::npos) << state;
  EXPECT_NE(state.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << state;
  EXPECT_TRUE(wait_until([&] { return run_tool({"xdotool", "getactivewindow"}) == widget + "\n"; }, 3s));
}

TEST_F(WithWindowManager, HiddenFromTheDockEveryWindowSkipsTheTaskbar) {
  auto preferences = service::StoredPreferences::defaults();
  preferences.hide_dock_icon = true;
  home.save_preferences(preferences);
  Child app({Programs::tallora()}, home.environment());
  ASSERT_TRUE(wait_until([] { return !only("Tallora").empty(); }, 5s));
  const auto state = state_of(only("Tallora"));
  EXPECT_NE(state.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << state;
}

TEST_F(WithWindowManager, ClosingHidesTheWidgetAndMainOnlyWithCloseToTray) {
  auto preferences = service::StoredPreferences::defaults();
  preferences.close_to_tray = true;
  home.save_preferences(preferences);
  Child app({Programs::tallora()}, home.environment());
  ASSERT_TRUE(wait_until([] { return !only("Tallora").empty(); }, 5s));

  press_keys("ctrl+shift+space");
  ASSERT_TRUE(wait_until([] { return !only("Tallora Widget").empty(); }, 3s));
  close_focused(only("Tallora Widget"));
  EXPECT_TRUE(wait_until([] { return only("Tallora Widget").empty(); }, 3s));

  close_focused(only("Tallora"));
  EXPECT_TRUE(wait_until([] { return only("Tallora").empty(); }, 3s));
  EXPECT_TRUE(app.running());

  // Without close-to-tray, closing the main window ends the application.
  preferences.close_to_tray = false;
  home.save_preferences(preferences);
  Child again({Programs::tallora()}, home.environment());
  EXPECT_EQ(again.wait(10s), 0);
  ASSERT_TRUE(wait_until([] { return !only("Tallora").empty(); }, 5s));
  close_focused(only("Tallora"));
  EXPECT_EQ(app.wait(5s), 0);
}

}  // namespace
}  // namespace tallora::window_testing
