#include <gtest/gtest.h>

#include <thread>

#include "harness.hpp"

namespace tallora::window_testing {
namespace {

TEST(MainWindowSize, AResizeIsStoredAfterItsPauseAndNeverUnderTheMinimum) {
  const TempHome home;
  Child app({Programs::tallora()}, home.environment());
  ASSERT_TRUE(wait_until([] { return windows_titled("Tallora").size() == 1; }, 5s));
  const auto window = windows_titled("Tallora").front();
  // Showing the window at its first size stores no size (the page stores its preferences).
  std::this_thread::sleep_for(800ms);
  const auto first = home.load_preferences();
  EXPECT_FALSE(first && (first->main_window_width || first->main_window_height));

  (void)run_tool({"xdotool", "windowsize", window, "900", "700"});
  const auto stored = [&home](std::uint32_t width, std::uint32_t height) {
    const auto preferences = home.load_preferences();
    return preferences && preferences->main_window_width == width && preferences->main_window_height == height;
  };
  EXPECT_TRUE(wait_until([&] { return stored(900, 700); }, 3s));

  (void)run_tool({"xdotool", "windowsize", window, "200", "300"});
  std::this_thread::sleep_for(1200ms);
  const auto preferences = home.load_preferences();
  ASSERT_TRUE(preferences);
  EXPECT_GE(preferences->main_window_width.value_or(0), 320U);
  EXPECT_GE(preferences->main_window_height.value_or(0), 520U);

  (void)run_tool({"xdotool", "windowsize", window, "1000", "640"});
  ASSERT_TRUE(wait_until([&] { return stored(1000, 640); }, 3s));
}

TEST(MainWindowSize, TheMainWindowIsMadeAtTheStoredSize) {
  const TempHome home;
  auto preferences = service::StoredPreferences::defaults();
  preferences.main_window_width = 1000;
  preferences.main_window_height = 700;
  home.save_preferences(preferences);
  Child app({Programs::tallora()}, home.environment());
  ASSERT_TRUE(wait_until([] { return windows_titled("Tallora").size() == 1; }, 5s));
  const auto geometry = run_tool({"xdotool", "getwindowgeometry", windows_titled("Tallora").front()});
  EXPECT_NE(geometry.find("Geometry: 1000x700"), std::string::npos) << geometry;
}

}  // namespace
}  // namespace tallora::window_testing
