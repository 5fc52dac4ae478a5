/*
 * Checks how apply_dock_policy chooses between the regular and accessory dock policies on an
 * in-memory desktop. Each test builds a fresh Desktop and sets up its windows and the stored
 * hide_dock_icon preference. It then clears the log, so only what the policy call itself does is
 * compared, and checks the logged actions against the expected entries.
 */
#include "shell/dock_policy.hpp"

#include <gtest/gtest.h>

#include "shell/window_layer.hpp"
#include "support/in_memory_desktop.hpp"

namespace tallora::shell {
namespace {

using Desktop = testing::InMemoryDesktop;
using testing::Log;

// An empty optional leaves no stored preferences at all. Otherwise the defaults are stored with
// only hide_dock_icon overridden, so no other preference can sway the outcome.
void set_hide_dock_icon(Desktop& desktop, std::optional<bool> hide) {
  if (!hide) {
    desktop.preferences.stored.reset();
    return;
  }
  auto preferences = service::StoredPreferences::defaults();
  preferences.hide_dock_icon = *hide;
  desktop.preferences.stored = preferences;
}

TEST(DockPolicy, GeneralRuleFromThePreferenceAndTheVisibleWindows) {
  struct Case {
    std::optional<bool> hide_dock_icon;  // none: preferences unreadable
    bool main_visible;
    Log applied;
  };
  // Two rows yield regular plus unhide: a visible main window with the icon not hidden, and a
  // visible main window with no preferences stored. Every other row yields accessory alone. The
  // widget exists in every row but is never shown, so it never tips the result.
  const Case cases[] = {
      {false, true, {"dock_policy regular", "unhide"}}, {std::nullopt, true, {"dock_policy regular", "unhide"}},
      {true, true, {"dock_policy accessory"}},          {false, false, {"dock_policy accessory"}},
      {true, false, {"dock_policy accessory"}},
  };
  for (const auto& c : cases) {
    Desktop desktop;
    ASSERT_EQ(windows::ensure(desktop.app, "widget"), std::nullopt);
    ASSERT_EQ(windows::ensure(desktop.app, "main"), std::nullopt);
    desktop.windows.windows["main"].visible = c.main_visible;
    set_hide_dock_icon(desktop, c.hide_dock_icon);
    desktop.clear_log();
    windows::apply_dock_policy(desktop.app);
    EXPECT_EQ(desktop.log, c.applied);
  }
}

TEST(DockPolicy, AWindowWhoseVisibilityCannotBeReadCountsAsHidden) {
  Desktop desktop;
  ASSERT_EQ(windows::show(desktop.app, "main"), std::nullopt);
  // Reading the visible flag now fails, so the main window shown above must be treated as hidden.
  desktop.fail("visible");
  desktop.clear_log();
  windows::apply_dock_policy(desktop.app);
  EXPECT_EQ(desktop.log, Log{"dock_policy accessory"});
}

TEST(DockPolicy, WithTheIconHiddenNoShowOrHideEverAsksForRegular) {
  Desktop desktop;
  set_hide_dock_icon(desktop, true);
  ASSERT_EQ(windows::show(desktop.app, "main"), std::nullopt);
  ASSERT_EQ(windows::show(desktop.app, "widget"), std::nullopt);
  ASSERT_EQ(windows::hide(desktop.app, "widget"), std::nullopt);
  ASSERT_EQ(windows::show(desktop.app, "settings"), std::nullopt);
  windows::apply_dock_policy(desktop.app);
  EXPECT_FALSE(desktop.logged("dock_policy regular"));
  EXPECT_FALSE(desktop.logged("unhide"));
}

}  // namespace
}  // namespace tallora::shell
