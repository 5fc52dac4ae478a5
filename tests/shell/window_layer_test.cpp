#include "shell/window_layer.hpp"

#include <gtest/gtest.h>

#include "shell/dock_policy.hpp"
#include "support/in_memory_desktop.hpp"

namespace tallora::shell {
namespace {

using Desktop = testing::InMemoryDesktop;
using testing::Log;

service::StoredPreferences stored_size(std::optional<std::uint32_t> width, std::optional<std::uint32_t> height) {
  auto preferences = service::StoredPreferences::defaults();
  preferences.main_window_width = width;
  preferences.main_window_height = height;
  return preferences;
}

TEST(WindowEnsure, MainWindowTakesTheStoredSizeOnlyWhenBothHalvesAreStored) {
  struct Case {
    std::optional<std::uint32_t> width, height;
    const char* created;
  };
  const Case cases[] = {
      {1000, 700, "create main 1000x700"},
      {std::nullopt, 700, "create main"},  // the row's own 1180 x 860 stands
      {1000, std::nullopt, "create main"},
      // Never under the row's minimum, each side on its own.
      {300, 900, "create main 320x900"},
      {900, 500, "create main 900x520"},
  };
  for (const auto& c : cases) {
    Desktop desktop;
    desktop.preferences.stored = stored_size(c.width, c.height);
    EXPECT_EQ(windows::ensure(desktop.app, "main"), std::nullopt);
    EXPECT_EQ(desktop.log, Log{c.created});
  }
}

TEST(WindowEnsure, OtherWindowsKeepTheirRowSizeAndUnreadablePreferencesAreHarmless) {
  Desktop desktop;
  desktop.preferences.stored = stored_size(1000, 700);
  EXPECT_EQ(windows::ensure(desktop.app, "settings"), std::nullopt);
  desktop.preferences.stored.reset();
  EXPECT_EQ(windows::ensure(desktop.app, "main"), std::nullopt);
  EXPECT_EQ(windows::ensure(desktop.app, "main"), std::nullopt);  // exists: not made twice
  EXPECT_EQ(desktop.log, (Log{"create settings", "create main"}));
}

TEST(WindowEnsure, Failures) {
  Desktop desktop;
  EXPECT_EQ(windows::ensure(desktop.app, "about"), "Tallora has no about window configuration.");
  desktop.windows.create_failure = CreateFailure::prepare;
  EXPECT_EQ(windows::ensure(desktop.app, "widget"), "Tallora could not prepare its window.");
  desktop.windows.create_failure = CreateFailure::create;
  EXPECT_EQ(windows::ensure(desktop.app, "widget"), "Tallora could not create its window.");
  EXPECT_FALSE(desktop.windows.window_exists("widget"));
}

TEST(WindowShow, MakesSetsPolicyShowsUnminimizesAndFocusesInThatOrder) {
  Desktop desktop;
  EXPECT_EQ(windows::show(desktop.app, "settings"), std::nullopt);
  EXPECT_EQ(desktop.log, (Log{"create settings", "dock_policy regular", "show settings", "unminimize settings",
                              "focus settings", "focus_web_view settings"}));
  EXPECT_TRUE(desktop.app.reveal->claimed());
  EXPECT_TRUE(desktop.windows.windows.at("settings").visible);
}

TEST(WindowShow, FailuresOfShowAndFocusAreAnsweredTheOthersDropped) {
  struct Case {
    const char* failing;
    std::optional<std::string> answer;
  };
  const Case cases[] = {
      {"show", "Tallora could not show its window."},
      {"focus", "Tallora could not focus its window."},
      {"unminimize", std::nullopt},
      {"focus_web_view", std::nullopt},
      {"dock_policy", std::nullopt},
  };
  for (const auto& c : cases) {
    Desktop desktop;
    desktop.fail(c.failing);
    EXPECT_EQ(windows::show(desktop.app, "widget"), c.answer) << c.failing;
  }
}

TEST(WindowHide, AnUnmadeWindowIsAnErrorAndIsNotMade) {
  Desktop desktop;
  EXPECT_EQ(windows::hide(desktop.app, "settings"), "Tallora has no settings window.");
  EXPECT_FALSE(desktop.windows.window_exists("settings"));
  EXPECT_TRUE(desktop.app.reveal->claimed());  // even a failed hide ends the automatic reveal
}

TEST(WindowHide, HidesThenAppliesTheDockPolicyUnlessTheHideFails) {
  Desktop desktop;
  ASSERT_EQ(windows::show(desktop.app, "main"), std::nullopt);
  ASSERT_EQ(windows::show(desktop.app, "widget"), std::nullopt);
  desktop.clear_log();
  EXPECT_EQ(windows::hide(desktop.app, "widget"), std::nullopt);
  EXPECT_EQ(desktop.log, (Log{"hide widget", "dock_policy regular", "unhide"}));  // main still visible

  desktop.clear_log();
  desktop.fail("hide");
  EXPECT_EQ(windows::hide(desktop.app, "main"), "Tallora could not hide its window.");
  EXPECT_EQ(desktop.log, Log{"hide main"});
}

TEST(WindowPrepareWidget, MakesAndCentresTheWidgetHidden) {
  Desktop desktop;
  EXPECT_EQ(windows::prepare_widget(desktop.app), std::nullopt);
  EXPECT_EQ(desktop.log, (Log{"create widget", "center widget"}));
  EXPECT_FALSE(desktop.windows.windows.at("widget").visible);
  EXPECT_FALSE(desktop.app.reveal->claimed());

  desktop.fail("center");
  EXPECT_EQ(windows::prepare_widget(desktop.app), "Tallora could not position the widget.");
}

TEST(WindowPrepareWidget, LeavesAShownWidgetWhereItIs) {
  Desktop desktop;
  ASSERT_EQ(windows::show(desktop.app, "widget"), std::nullopt);
  desktop.clear_log();
  EXPECT_EQ(windows::prepare_widget(desktop.app), std::nullopt);
  EXPECT_EQ(desktop.log, Log{});
  EXPECT_TRUE(desktop.windows.windows.at("widget").visible);
}

TEST(WindowCenterWidget, CreatesNothingWhenTheWidgetIsNotMade) {
  Desktop desktop;
  EXPECT_EQ(windows::center_widget(desktop.app), std::nullopt);
  EXPECT_TRUE(desktop.log.empty());
  ASSERT_EQ(windows::prepare_widget(desktop.app), std::nullopt);
  desktop.fail("center");
  EXPECT_EQ(windows::center_widget(desktop.app), "Tallora could not position the widget.");
}

// The reveal race: the page's ready report, the 1.5 s fallback, and any earlier show or hide.
class Reveal : public ::testing::Test {
protected:
  Reveal() {
    EXPECT_EQ(windows::ensure(desktop.app, "main"), std::nullopt);
    windows::install(desktop.app, "main");
    desktop.clear_log();
  }
  int main_shows() const { return static_cast<int>(std::ranges::count(desktop.log, std::string("show main"))); }

  Desktop desktop;
};

TEST_F(Reveal, ReadyPageRevealsOnceAndTheFallbackThenDoesNothing) {
  windows::frontend_ready(desktop.app);
  windows::frontend_ready(desktop.app);
  desktop.scheduler.fire_next();
  desktop.windows.run_posted();
  EXPECT_EQ(main_shows(), 1);
  EXPECT_TRUE(desktop.windows.windows.at("main").visible);
}

TEST_F(Reveal, FallbackRevealsAfterItsDelayWhenThePageNeverReports) {
  EXPECT_EQ(desktop.scheduler.pending.front().first, std::chrono::milliseconds(1500));
  desktop.scheduler.fire_next();
  EXPECT_EQ(main_shows(), 1);
  windows::frontend_ready(desktop.app);
  EXPECT_EQ(main_shows(), 1);
}

TEST_F(Reveal, AnEarlierShowOrHideOfAnyWindowCancelsTheAutomaticReveal) {
  for (bool by_hide : {false, true}) {
    Desktop fresh;
    ASSERT_EQ(windows::ensure(fresh.app, "main"), std::nullopt);
    windows::install(fresh.app, "main");
    if (by_hide) {
      (void)windows::hide(fresh.app, "widget");  // fails: no widget yet, but still claims
    } else {
      ASSERT_EQ(windows::show(fresh.app, "widget"), std::nullopt);
    }
    windows::frontend_ready(fresh.app);
    fresh.scheduler.fire_next();
    fresh.windows.run_posted();
    EXPECT_FALSE(fresh.windows.windows.at("main").visible) << by_hide;
  }
}

TEST(WindowWarmup, PreparesTheWidgetAfterItsDelay) {
  Desktop desktop;
  windows::schedule_widget_warmup(desktop.app);
  EXPECT_EQ(desktop.scheduler.pending.front().first, std::chrono::milliseconds(1500));
  EXPECT_FALSE(desktop.windows.window_exists("widget"));
  desktop.scheduler.fire_next();
  EXPECT_TRUE(desktop.windows.window_exists("widget"));
  EXPECT_FALSE(desktop.windows.windows.at("widget").visible);
  EXPECT_FALSE(desktop.app.reveal->claimed());
}

TEST(WindowClosePolicy, WidgetAlwaysHidesMainHidesOnlyWithCloseToTray) {
  struct Case {
    const char* label;
    std::optional<bool> close_to_tray;  // none: preferences unreadable
    windows::CloseAction action;
  };
  using enum windows::CloseAction;
  const Case cases[] = {
      {"widget", false, prevent}, {"widget", std::nullopt, prevent}, {"main", true, prevent},
      {"main", false, proceed},   {"main", std::nullopt, proceed},   {"settings", true, proceed},
  };
  for (const auto& c : cases) {
    Desktop desktop;
    if (c.close_to_tray) {
      auto preferences = service::StoredPreferences::defaults();
      preferences.close_to_tray = *c.close_to_tray;
      desktop.preferences.stored = preferences;
    }
    ASSERT_EQ(windows::show(desktop.app, c.label), std::nullopt);
    EXPECT_EQ(windows::handle_window_event(desktop.app, c.label, windows::WindowEvent::close_requested), c.action)
        << c.label;
    EXPECT_EQ(desktop.windows.windows.at(c.label).visible, c.action == proceed) << c.label;
  }
}

TEST(WindowClosePolicy, MainClosedToTrayWithNothingElseVisibleDropsTheTaskbarEntry) {
  Desktop desktop;
  auto preferences = service::StoredPreferences::defaults();
  preferences.close_to_tray = true;
  desktop.preferences.stored = preferences;
  ASSERT_EQ(windows::show(desktop.app, "main"), std::nullopt);
  ASSERT_EQ(windows::prepare_widget(desktop.app), std::nullopt);
  desktop.clear_log();
  windows::handle_window_event(desktop.app, "main", windows::WindowEvent::close_requested);
  EXPECT_EQ(desktop.log.back(), "dock_policy accessory");
}

TEST(WindowClosePolicy, OnlyTheMainWindowClosingForGoodEndsTheApplication) {
  Desktop desktop;
  ASSERT_EQ(windows::show(desktop.app, "settings"), std::nullopt);
  ASSERT_EQ(windows::show(desktop.app, "main"), std::nullopt);
  windows::handle_window_event(desktop.app, "settings", windows::WindowEvent::destroyed);
  EXPECT_EQ(desktop.windows.exit_code, std::nullopt);
  windows::handle_window_event(desktop.app, "main", windows::WindowEvent::destroyed);
  EXPECT_EQ(desktop.windows.exit_code, 0);
}

}  // namespace
}  // namespace tallora::shell
