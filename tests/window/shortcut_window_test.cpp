#include <gtest/gtest.h>

#include <thread>

#include "harness.hpp"
#include "webdriver.hpp"

namespace tallora::window_testing {
namespace {

bool widget_visible() { return windows_titled("Tallora Widget").size() == 1; }

TEST(WidgetShortcut, PressingTheStoredShortcutShowsTheWidget) {
  const TempHome home;
  Child app({Programs::tallora(), "--minimized"}, home.environment());
  std::this_thread::sleep_for(2500ms);
  EXPECT_FALSE(widget_visible());
  // The key is grabbed during the start, which a busy machine may not have finished yet: a
  // press before the grab reaches nobody, and each press only shows the widget.
  EXPECT_TRUE(wait_until(
      [] {
        press_keys("ctrl+shift+space");
        return wait_until(widget_visible, 1s);
      },
      3s));
  EXPECT_TRUE(windows_titled("Tallora").empty());
}

TEST(WidgetShortcut, ApplyingMovesTheGrabAndACombinationHeldElsewhereKeepsTheOldOne) {
  const TempHome home;
  Child other({Programs::grab_key(), "j", "control", "alt"}, {}, true);
  ASSERT_EQ(other.read_line(5s), "grabbed");
  WebDriverSession session(Programs::automation_host(), home.environment());
  const std::string main_page = session.window_handles().front();
  // Booted, the page saves its whole record after the apply (the terms it accepts): that record
  // must carry the new shortcut.
  ASSERT_TRUE(wait_until(
      [&] { return session.execute("return document.documentElement.hasAttribute('data-booting')") == false; }, 10s));

  const auto moved = session.invoke("apply_widget_shortcut", {{"shortcut", "Alt+K"}, {"enabled", true}});
  ASSERT_TRUE(moved["ok"].get<bool>()) << moved;
  EXPECT_EQ(moved["value"],
            nlohmann::json({{"shortcut", "Alt+K"}, {"enabled", true}, {"active", true}, {"error", nullptr}}));
  press_keys("ctrl+shift+space");
  std::this_thread::sleep_for(700ms);
  EXPECT_FALSE(widget_visible());
  press_keys("alt+k");
  ASSERT_TRUE(wait_until(widget_visible, 3s));

  // Hide it again from its own page, then try a combination another client holds.
  for (const auto& handle : session.window_handles()) {
    session.switch_to(handle);
    if (session.url().ends_with("/widget.html")) {
      EXPECT_TRUE(session.invoke("hide_widget")["ok"].get<bool>());
    }
  }
  EXPECT_TRUE(wait_until([] { return !widget_visible(); }, 3s));
  session.switch_to(main_page);

  const auto taken = session.invoke("apply_widget_shortcut", {{"shortcut", "CmdOrCtrl+Alt+J"}, {"enabled", true}});
  ASSERT_FALSE(taken["ok"].get<bool>()) << taken;
  EXPECT_EQ(taken["value"]["kind"], "conflict");
  EXPECT_EQ(taken["value"]["message"], "Ctrl+Alt+J is already in use. Choose another shortcut. Alt+K is still active.");
  EXPECT_EQ(taken["value"]["status"]["shortcut"], "Alt+K");
  EXPECT_EQ(taken["value"]["status"]["active"], true);
  ASSERT_TRUE(home.load_preferences());
  EXPECT_EQ(home.load_preferences()->widget_shortcut, "Alt+K");

  press_keys("alt+k");
  EXPECT_TRUE(wait_until(widget_visible, 3s));
}

}  // namespace
}  // namespace tallora::window_testing
