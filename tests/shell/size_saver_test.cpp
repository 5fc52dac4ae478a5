#include "shell/size_saver.hpp"

#include <gtest/gtest.h>

#include "shell/window_layer.hpp"
#include "support/in_memory_desktop.hpp"

namespace tallora::shell {
namespace {

using Desktop = testing::InMemoryDesktop;

TEST(LogicalSize, DividesByTheScaleRoundsHalvesUpAndRefusesSmallOrZoomedWindows) {
  struct Case {
    testing::WindowState window;
    const char* failing;
    std::optional<LogicalSize> size;
  };
  const Case cases[] = {
      {{.scale = 1.0, .size = {1180, 860}}, "", LogicalSize{1180, 860}},
      {{.scale = 2.0, .size = {2001, 1041}}, "", LogicalSize{1001, 521}},  // 1000.5, 520.5 round up
      {{.scale = 1.5, .size = {480, 780}}, "", LogicalSize{320, 520}},     // exactly the minimum
      {{.scale = 2.0, .size = {637, 1040}}, "", std::nullopt},             // 318.5 -> 319 < 320
      {{.scale = 1.0, .size = {320, 519}}, "", std::nullopt},
      {{.maximized = true, .scale = 1.0, .size = {1180, 860}}, "", std::nullopt},
      {{.minimized = true, .scale = 1.0, .size = {1180, 860}}, "", std::nullopt},
      {{.scale = 1.0, .size = {1180, 860}}, "scale", std::nullopt},
      {{.scale = 1.0, .size = {1180, 860}}, "size", std::nullopt},
      // A state query that fails counts as "not maximized".
      {{.scale = 1.0, .size = {1180, 860}}, "maximized", LogicalSize{1180, 860}},
  };
  for (const auto& c : cases) {
    Desktop desktop;
    desktop.windows.windows["main"] = c.window;
    if (*c.failing) {
      desktop.fail(c.failing);
    }
    const auto size = windows::logical_size(desktop.windows, "main");
    EXPECT_EQ(size, c.size) << c.window.size.width << "x" << c.window.size.height << " " << c.failing;
  }
}

class SizeSaving : public ::testing::Test {
protected:
  SizeSaving() {
    desktop.preferences.stored = service::StoredPreferences::defaults();
    desktop.windows.windows["main"] = {.scale = 1.0, .size = {1180, 860}};
  }
  void resize(std::uint32_t width, std::uint32_t height) {
    desktop.windows.windows["main"].size = {width, height};
    windows::handle_window_event(desktop.app, "main", windows::WindowEvent::resized);
  }
  std::pair<std::optional<std::uint32_t>, std::optional<std::uint32_t>> stored() const {
    return {desktop.preferences.stored->main_window_width, desktop.preferences.stored->main_window_height};
  }

  Desktop desktop;
};

TEST_F(SizeSaving, ABurstOfResizesStartsOneSaverThatStoresTheNewestSize) {
  resize(900, 700);
  resize(950, 720);
  resize(1000, 740);
  ASSERT_EQ(desktop.scheduler.pending.size(), 1U);
  EXPECT_EQ(desktop.scheduler.pending.front().first, std::chrono::milliseconds(400));
  EXPECT_EQ(desktop.preferences.saves, 0);
  desktop.scheduler.fire_next();
  EXPECT_EQ(desktop.preferences.saves, 1);
  EXPECT_EQ(stored(), std::pair(std::optional<std::uint32_t>(1000), std::optional<std::uint32_t>(740)));

  // After the saver woke, the next resize starts the next saver.
  resize(1010, 750);
  ASSERT_EQ(desktop.scheduler.pending.size(), 1U);
  desktop.scheduler.fire_next();
  EXPECT_EQ(stored(), std::pair(std::optional<std::uint32_t>(1010), std::optional<std::uint32_t>(750)));
}

TEST_F(SizeSaving, TooSmallMaximizedAndUnchangedSizesAreNotWritten) {
  resize(300, 700);
  EXPECT_TRUE(desktop.scheduler.pending.empty());
  desktop.windows.windows["main"].maximized = true;
  resize(1900, 1000);
  EXPECT_TRUE(desktop.scheduler.pending.empty());
  desktop.windows.windows["main"].maximized = false;

  desktop.preferences.stored->main_window_width = 1000;
  desktop.preferences.stored->main_window_height = 740;
  resize(1000, 740);
  desktop.scheduler.fire_next();
  EXPECT_EQ(desktop.preferences.saves, 0);
}

TEST_F(SizeSaving, CloseStoresAtOnceAndDropsTheWaitingSize) {
  resize(900, 700);
  desktop.windows.windows["main"].size = {1100, 800};
  windows::handle_window_event(desktop.app, "main", windows::WindowEvent::close_requested);
  EXPECT_EQ(stored(), std::pair(std::optional<std::uint32_t>(1100), std::optional<std::uint32_t>(800)));
  desktop.scheduler.fire_next();  // the waiting saver finds nothing
  EXPECT_EQ(desktop.preferences.saves, 1);
  EXPECT_EQ(stored(), std::pair(std::optional<std::uint32_t>(1100), std::optional<std::uint32_t>(800)));
}

TEST_F(SizeSaving, DestructionStoresAtOnce) {
  desktop.windows.windows["main"].size = {1100, 800};
  windows::handle_window_event(desktop.app, "main", windows::WindowEvent::destroyed);
  EXPECT_EQ(stored(), std::pair(std::optional<std::uint32_t>(1100), std::optional<std::uint32_t>(800)));
  EXPECT_TRUE(desktop.scheduler.pending.empty());
}

TEST_F(SizeSaving, MissingPreferencesAreCreatedFromDefaultsWithTheSizeAndOnlyMainIsWatched) {
  desktop.preferences.stored.reset();
  windows::store_size(desktop.preferences, {1000, 700});
  ASSERT_TRUE(desktop.preferences.stored);
  EXPECT_EQ(desktop.preferences.stored->widget_shortcut, "CmdOrCtrl+Shift+Space");
  EXPECT_EQ(stored(), std::pair(std::optional<std::uint32_t>(1000), std::optional<std::uint32_t>(700)));

  desktop.windows.windows["settings"] = {.scale = 1.0, .size = {900, 720}};
  windows::handle_window_event(desktop.app, "settings", windows::WindowEvent::resized);
  EXPECT_TRUE(desktop.scheduler.pending.empty());
}

TEST_F(SizeSaving, ASizeTheValidationRefusesIsNotWritten) {
  windows::store_size(desktop.preferences, {20000, 700});
  EXPECT_EQ(stored().first, std::nullopt);
}

}  // namespace
}  // namespace tallora::shell
