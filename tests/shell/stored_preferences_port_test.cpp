#include "shell/stored_preferences_port.hpp"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "shell/size_saver.hpp"

namespace tallora::shell {
namespace {

namespace fs = std::filesystem;

class PreferencesFile : public ::testing::Test {
protected:
  PreferencesFile() { fs::remove_all(folder); }
  ~PreferencesFile() override { fs::remove_all(folder); }

  fs::path folder = fs::temp_directory_path() /
                    ("tallora-port-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  service::SavedState state{service::ResolvedPath{folder, {}}};
  StoredPreferencesPort port{state};
};

TEST_F(PreferencesFile, NothingStoredReadsAsNoneAndTheDefaultsAreTheRecordsDefaults) {
  EXPECT_EQ(port.load(), std::nullopt);
  const auto defaults = port.defaults();
  EXPECT_TRUE(defaults.widget_enabled);
  EXPECT_EQ(defaults.widget_shortcut, "CmdOrCtrl+Shift+Space");
  EXPECT_EQ(defaults.main_window_width, std::nullopt);
}

TEST_F(PreferencesFile, ASaveChangesTheDesktopFieldsAndKeepsEveryOtherField) {
  auto record = service::StoredPreferences::defaults();
  record.theme = "dark";
  record.precision = 12;
  ASSERT_EQ(service::save_stored_preferences(state, record), std::nullopt);

  auto view = port.load();
  ASSERT_TRUE(view);
  view->main_window_width = 1000;
  view->main_window_height = 700;
  view->widget_shortcut = "Alt+K";
  ASSERT_TRUE(port.save(*view));

  const auto stored = service::load_stored_preferences(state);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->theme, "dark");
  EXPECT_EQ(stored->precision, 12);
  EXPECT_EQ(stored->widget_shortcut, "Alt+K");
  EXPECT_EQ(stored->main_window_width, 1000U);
  EXPECT_EQ(stored->main_window_height, 700U);
}

TEST_F(PreferencesFile, TheRecordsValidationRefusesASizeOrShortcutItWouldNotStore) {
  auto view = port.defaults();
  view.main_window_width = 300;
  view.main_window_height = 700;
  EXPECT_FALSE(port.save(view));
  EXPECT_EQ(port.load(), std::nullopt);
  EXPECT_TRUE(port.is_valid_shortcut_text("Alt+K"));
  EXPECT_FALSE(port.is_valid_shortcut_text("Alt+"));
}

// The window size saver and the widget shortcut write through this port: a file they cannot
// read is kept before they replace it with the defaults and their change.
TEST_F(PreferencesFile, AFileTheDesktopCannotReadIsKeptBeforeItsWritesReplaceIt) {
  fs::create_directories(folder);
  const std::string newer = "{\n  \"version\": 8,\n  \"mode\": \"from a later release\"\n}";
  { std::ofstream(folder / "preferences.json", std::ios::binary) << newer; }
  ASSERT_EQ(port.load(), std::nullopt);
  windows::store_size(port, {900, 700});
  auto view = port.load();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->main_window_width, 900U);
  view->widget_shortcut = "Alt+K";
  ASSERT_TRUE(port.save(*view));

  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with("preferences.json.unreadable-")) kept.push_back(entry.path());
  }
  ASSERT_EQ(kept.size(), 1U);
  std::ifstream in(kept[0], std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), newer);
}

}  // namespace
}  // namespace tallora::shell
