#include "shell/startup.hpp"

#include <gtest/gtest.h>

#include "support/in_memory_desktop.hpp"

namespace tallora::shell {
namespace {

using Desktop = testing::InMemoryDesktop;
using testing::Log;

const std::vector<std::string> plain_launch{"/usr/bin/tallora"};
const std::vector<std::string> login_launch{"/usr/bin/tallora", "--minimized"};

class Startup : public ::testing::Test {
protected:
  Startup() { desktop.app.reveal.reset(); }  // the setup places it
  Desktop desktop;
};

TEST_F(Startup, InstallsEverythingInOrderAndLeavesTheMainWindowHidden) {
  EXPECT_EQ(startup::setup(desktop.app, plain_launch), std::nullopt);
  EXPECT_EQ(desktop.log,
            (Log{"hotkeys", "configure_autostart --minimized", "tray tallora-tray", "dock_policy accessory",
                 "create main", "timer 1500", "register CmdOrCtrl+Shift+Space", "timer 1500"}));
  ASSERT_TRUE(desktop.tray.icon);
  EXPECT_EQ(desktop.tray.icon->tooltip, "Tallora");
  EXPECT_EQ(desktop.tray.icon->menu, windows::tray_menu_entries(false, false, false));  // no preferences file
  EXPECT_FALSE(desktop.windows.windows.at("main").visible);
  ASSERT_TRUE(desktop.app.reveal);
  EXPECT_FALSE(desktop.app.reveal->claimed());
  EXPECT_EQ(desktop.app.shortcut_runtime->active, "CmdOrCtrl+Shift+Space");

  // Fallback first, then the warm-up.
  desktop.scheduler.fire_next();
  desktop.scheduler.fire_next();
  desktop.windows.run_posted();
  EXPECT_TRUE(desktop.windows.windows.at("main").visible);
  EXPECT_FALSE(desktop.windows.windows.at("widget").visible);
}

TEST_F(Startup, AMinimizedStartMakesNoWindowUntilSomethingShowsOne) {
  EXPECT_EQ(startup::setup(desktop.app, login_launch), std::nullopt);
  EXPECT_FALSE(desktop.windows.window_exists("main"));
  EXPECT_TRUE(desktop.logged("dock_policy accessory"));
  EXPECT_EQ(desktop.scheduler.pending.size(), 1U);  // only the warm-up
  desktop.scheduler.fire_next();
  desktop.windows.run_posted();
  EXPECT_FALSE(desktop.windows.window_exists("main"));
  // A main page the platform made ahead reports ready: a login start still shows nothing.
  windows::frontend_ready(desktop.app);
  desktop.windows.run_posted();
  EXPECT_FALSE(desktop.windows.window_exists("main"));

  windows::handle_tray_menu(desktop.app, "show-main");
  EXPECT_TRUE(desktop.windows.windows.at("main").visible);
  EXPECT_EQ(desktop.log.back(), "focus_web_view main");
}

TEST_F(Startup, TheStoredPreferencesSetChecksAndADisabledWidgetIsNeitherRegisteredNorWarmed) {
  auto preferences = service::StoredPreferences::defaults();
  preferences.autostart = true;
  preferences.hide_dock_icon = true;
  preferences.widget_enabled = false;
  desktop.preferences.stored = preferences;
  EXPECT_EQ(startup::setup(desktop.app, plain_launch), std::nullopt);
  EXPECT_EQ(desktop.tray.icon->menu, windows::tray_menu_entries(true, false, true));
  EXPECT_FALSE(desktop.logged("register CmdOrCtrl+Shift+Space"));
  EXPECT_EQ(desktop.scheduler.pending.size(), 1U);  // only the reveal fallback
  EXPECT_EQ(desktop.app.shortcut_runtime->active, std::nullopt);
}

TEST_F(Startup, ATakenShortcutDoesNotFailTheStart) {
  desktop.hotkeys.register_results["CmdOrCtrl+Shift+Space"] = shortcuts::RegisterResult::in_use;
  EXPECT_EQ(startup::setup(desktop.app, plain_launch), std::nullopt);
  EXPECT_EQ(desktop.app.shortcut_runtime->active, std::nullopt);
  ASSERT_TRUE(desktop.app.shortcut_runtime->last_error);
  EXPECT_EQ(desktop.app.shortcut_runtime->last_error->kind, shortcuts::ShortcutErrorKind::Conflict);
}

TEST(StartupFailures, TheFirstFailingStepEndsTheSetupWithItsMessage) {
  struct Case {
    const char* name;
    std::function<void(Desktop&)> arrange;
    std::string error;
    const char* last_logged;
  };
  const Case cases[] = {
      {"hot keys", [](Desktop& d) { d.fail("hotkeys", "no X display"); }, "no X display", "hotkeys"},
      {"login entry", [](Desktop& d) { d.fail("configure_autostart", "no home"); }, "no home",
       "configure_autostart --minimized"},
      {"icon", [](Desktop& d) { d.app.window_icon.reset(); }, "no window icon", "configure_autostart --minimized"},
      {"tray", [](Desktop& d) { d.fail("tray", "no tray"); }, "no tray", "tray tallora-tray"},
      {"main window", [](Desktop& d) { d.windows.create_failure = CreateFailure::create; },
       "Tallora could not create its window.", "create main"},
  };
  for (const auto& c : cases) {
    Desktop desktop;
    c.arrange(desktop);
    EXPECT_EQ(startup::setup(desktop.app, plain_launch), c.error) << c.name;
    EXPECT_EQ(desktop.log.back(), c.last_logged) << c.name;
  }
}

TEST(StartupSecondInstance, ShowsTheMainWindowUnlessTheLaunchIsMinimized) {
  Desktop desktop;
  startup::on_second_instance(desktop.app, login_launch);
  desktop.windows.run_posted();
  EXPECT_FALSE(desktop.windows.window_exists("main"));

  startup::on_second_instance(desktop.app, plain_launch);
  desktop.windows.run_posted();
  EXPECT_TRUE(desktop.windows.windows.at("main").visible);

  desktop.windows.windows.at("main").visible = false;
  startup::on_run_event(desktop.app, startup::RunEvent::other);
  EXPECT_FALSE(desktop.windows.windows.at("main").visible);
  startup::on_run_event(desktop.app, startup::RunEvent::reopen);
  EXPECT_TRUE(desktop.windows.windows.at("main").visible);
}

}  // namespace
}  // namespace tallora::shell
