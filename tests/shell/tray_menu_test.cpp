#include "shell/tray_menu.hpp"

#include <gtest/gtest.h>

#include "support/in_memory_desktop.hpp"

namespace tallora::shell {
namespace {

using Desktop = testing::InMemoryDesktop;
using testing::Log;

TEST(TrayMenu, NineEntriesInOrderWithTheChecksFromThePreferences) {
  using enum TrayEntryKind;
  const std::vector<TrayEntry> expected{
      {item, "show-main", "Open Tallora", false},
      {item, "show-settings", "Settings\xE2\x80\xA6", false},
      {item, "show-widget", "Show widget", false},
      {separator, "", "", false},
      {check, "autostart", "Launch on startup", true},
      {check, "close-to-tray", "Keep running in the tray", false},
      {check, "hide-dock-icon", "Hide from Dock", true},
      {separator, "", "", false},
      {item, "quit", "Quit Tallora", false},
  };
  EXPECT_EQ(windows::tray_menu_entries(true, false, true), expected);
  const auto all = windows::tray_menu_entries(true, true, true);
  EXPECT_EQ(std::ranges::count_if(all, [](const TrayEntry& e) { return e.checked; }), 3);
}

TEST(TrayMenu, ChoicesShowWindowsAnnounceTogglesAndQuit) {
  struct Case {
    const char* id;
    Log expected;
  };
  const Case cases[] = {
      {"show-main",
       {"create main", "dock_policy regular", "show main", "unminimize main", "focus main", "focus_web_view main"}},
      {"show-settings",
       {"create settings", "dock_policy regular", "show settings", "unminimize settings", "focus settings",
        "focus_web_view settings"}},
      {"autostart", {"emit * tray-toggled \"autostart\""}},
      {"close-to-tray", {"emit * tray-toggled \"close-to-tray\""}},
      {"hide-dock-icon", {"emit * tray-toggled \"hide-dock-icon\""}},
      {"quit", {"quit 0"}},
      {"Quit", {}},
      {"show-about", {}},
  };
  for (const auto& c : cases) {
    Desktop desktop;
    windows::handle_tray_menu(desktop.app, c.id);
    EXPECT_EQ(desktop.log, c.expected) << c.id;
  }
}

TEST(TrayMenu, FailuresInsideTheHandlerAreDropped) {
  Desktop desktop;
  desktop.fail("show");
  desktop.fail("emit");
  windows::handle_tray_menu(desktop.app, "show-widget");
  windows::handle_tray_menu(desktop.app, "autostart");
  EXPECT_EQ(desktop.log.back(), "emit * tray-toggled \"autostart\"");
}

TEST(TrayMenu, SyncRebuildsFromTheSavedPreferencesOrUncheckedAndNeedsTheIcon) {
  Desktop desktop;
  windows::sync_tray_menu(desktop.app);
  EXPECT_TRUE(desktop.log.empty());  // no tray icon yet

  ASSERT_EQ(desktop.tray.create_tray({"tallora-tray", "Tallora", testing::test_icon(), {}}), std::nullopt);
  auto preferences = service::StoredPreferences::defaults();
  preferences.close_to_tray = true;
  desktop.preferences.stored = preferences;
  windows::sync_tray_menu(desktop.app);
  EXPECT_EQ(desktop.tray.icon->menu, windows::tray_menu_entries(false, true, false));

  desktop.preferences.stored.reset();
  windows::sync_tray_menu(desktop.app);
  EXPECT_EQ(desktop.tray.icon->menu, windows::tray_menu_entries(false, false, false));
}

}  // namespace
}  // namespace tallora::shell
