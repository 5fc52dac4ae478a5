#include "shell/dock_policy.hpp"

#include <gtest/gtest.h>

#include "desktop_fakes.hpp"
#include "shell/window_layer.hpp"

namespace tallora::shell {
namespace {

using testing::Desktop;
using testing::Log;

void set_hide_dock_icon(Desktop& desktop, std::optional<bool> hide) {
  if (!hide) {
    desktop.preferences.stored.reset();
    return;
  }
  auto preferences = testing::FakePreferences::default_record();
  preferences.hide_dock_icon = *hide;
  desktop.preferences.stored = preferences;
}

TEST(DockPolicy, GeneralRuleFromThePreferenceAndTheVisibleWindows) {
  struct Case {
    std::optional<bool> hide_dock_icon;  // none: preferences unreadable
    bool main_visible;
    Log applied;
  };
  const Case cases[] = {
      {false, true, {"policy regular", "unhide"}},
      {std::nullopt, true, {"policy regular", "unhide"}},
      {true, true, {"policy accessory"}},
      {false, false, {"policy accessory"}},
      {true, false, {"policy accessory"}},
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
  desktop.windows.failing.insert("visible");
  desktop.clear_log();
  windows::apply_dock_policy(desktop.app);
  EXPECT_EQ(desktop.log, Log{"policy accessory"});
}

TEST(DockPolicy, WithTheIconHiddenNoShowOrHideEverAsksForRegular) {
  Desktop desktop;
  set_hide_dock_icon(desktop, true);
  ASSERT_EQ(windows::show(desktop.app, "main"), std::nullopt);
  ASSERT_EQ(windows::show(desktop.app, "widget"), std::nullopt);
  ASSERT_EQ(windows::hide(desktop.app, "widget"), std::nullopt);
  ASSERT_EQ(windows::show(desktop.app, "settings"), std::nullopt);
  windows::apply_dock_policy(desktop.app);
  EXPECT_FALSE(desktop.logged("policy regular"));
  EXPECT_FALSE(desktop.logged("unhide"));
}

}  // namespace
}  // namespace tallora::shell
