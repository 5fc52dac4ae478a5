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
  const auto defaults = port.load_or_default();
  EXPECT_EQ(defaults, service::StoredPreferences::defaults());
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
  auto view = service::StoredPreferences::defaults();
  view.main_window_width = 300;
  view.main_window_height = 700;
  EXPECT_FALSE(port.save(view));
  EXPECT_EQ(port.load(), std::nullopt);

  view = service::StoredPreferences::defaults();
  view.widget_shortcut = "Alt+";
  EXPECT_FALSE(port.save(view));
  EXPECT_EQ(port.load(), std::nullopt);
  view.widget_shortcut = "Alt+K";
  EXPECT_TRUE(port.save(view));
  EXPECT_EQ(port.load(), view);
}

// The window size saver and the widget shortcut write through this port. A file they cannot read
// is the user's until the user changes a setting: the size saver leaves it alone, and the
// shortcut (a user's change) keeps it before replacing it with the defaults and its change.
TEST_F(PreferencesFile, AFileTheDesktopCannotReadIsLeftToTheUsersOwnChangeAndKeptThen) {
  fs::create_directories(folder);
  const std::string newer = "{\n  \"version\": 8,\n  \"mode\": \"from a later release\"\n}";
  { std::ofstream(folder / "preferences.json", std::ios::binary) << newer; }
  ASSERT_EQ(port.load(), std::nullopt);
  EXPECT_TRUE(port.holds_unreadable_file());
  windows::store_size(port, {900, 700});
  {
    std::ifstream in(folder / "preferences.json", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), newer);
  }
  auto view = port.load_or_default();
  view.widget_shortcut = "Alt+K";
  ASSERT_TRUE(port.save(view));
  EXPECT_FALSE(port.holds_unreadable_file());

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
