#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "harness.hpp"
#include "webdriver.hpp"

namespace tallora::window_testing {
namespace {

/// A StatusNotifier watcher on the test's session bus, started before the application.
class TrayWatcher {
public:
  explicit TrayWatcher(std::vector<std::string> options = {}) : process_(command(std::move(options)), {}, true) {
    if (next() != nlohmann::json({{"watching", true}})) {
      throw std::runtime_error("the tray watcher did not start");
    }
  }
  nlohmann::json next() {
    auto line = process_.read_line(10s);
    return line ? nlohmann::json::parse(*line, nullptr, false) : nlohmann::json();
  }
  nlohmann::json ask(const std::string& command) {
    process_.send(command);
    // The item registers again whenever the application rebuilds its menu: that is no answer.
    for (;;) {
      auto answer = next();
      if (!answer.is_object() || !answer.contains("registered")) {
        return answer;
      }
    }
  }

private:
  static std::vector<std::string> command(std::vector<std::string> options) {
    options.insert(options.begin(), {"/usr/bin/python3", Programs::tray_watcher()});
    return options;
  }

  Child process_;
};

service::StoredPreferences checked_preferences() {
  auto preferences = service::StoredPreferences::defaults();
  preferences.autostart = true;
  preferences.close_to_tray = false;
  preferences.hide_dock_icon = true;
  return preferences;
}

TEST(TrayIndicator, NineEntriesWithTheSavedChecksWhoseItemsWorkAndQuitEndsWithZero) {
  const TempHome home;
  home.save_preferences(checked_preferences());
  TrayWatcher watcher;
  Child app({Programs::tallora(), "--minimized"}, home.environment());
  EXPECT_EQ(watcher.next(), nlohmann::json({{"registered", {{"id", "tallora-tray"}, {"title", "Tallora"}}}}));

  const auto menu = watcher.ask("menu")["menu"];
  ASSERT_EQ(menu.size(), 9U) << menu;
  struct Entry {
    const char* label;
    const char* type;
    const char* toggle;
    bool checked;
  };
  const Entry expected[] = {
      {"Open Tallora", "standard", "", false},
      {"Settings\xE2\x80\xA6", "standard", "", false},
      {"Show widget", "standard", "", false},
      {"", "separator", "", false},
      {"Launch on startup", "standard", "checkmark", true},
      {"Keep running in the tray", "standard", "checkmark", false},
      {"Hide from Dock", "standard", "checkmark", true},
      {"", "separator", "", false},
      {"Quit Tallora", "standard", "", false},
  };
  for (std::size_t i = 0; i < menu.size(); ++i) {
    EXPECT_EQ(menu[i]["label"], expected[i].label) << i;
    EXPECT_EQ(menu[i]["type"], expected[i].type) << i;
    EXPECT_EQ(menu[i]["toggle"], expected[i].toggle) << i;
    EXPECT_EQ(menu[i]["checked"], expected[i].checked) << i;
    EXPECT_EQ(menu[i]["enabled"], true) << i;
  }

  watcher.ask("click Settings\xE2\x80\xA6");
  EXPECT_TRUE(wait_until([] { return windows_titled("Tallora Settings").size() == 1; }, 5s));
  watcher.ask("click Show widget");
  EXPECT_TRUE(wait_until([] { return windows_titled("Tallora Widget").size() == 1; }, 5s));
  watcher.ask("click Open Tallora");
  EXPECT_TRUE(wait_until([] { return windows_titled("Tallora").size() == 1; }, 5s));

  watcher.ask("click Quit Tallora");
  EXPECT_EQ(app.wait(5s), 0);
}

// A panel that is not ready refuses the item once; the item is registered again and its menu works.
TEST(TrayIndicator, AnItemTheWatcherRefusedIsRegisteredAgain) {
  const TempHome home;
  TrayWatcher watcher({"--refuse-first"});
  Child app({Programs::tallora(), "--minimized"}, home.environment());
  ASSERT_TRUE(watcher.next().contains("refused"));
  ASSERT_EQ(watcher.next(), nlohmann::json({{"registered", {{"id", "tallora-tray"}, {"title", "Tallora"}}}}));

  watcher.ask("click Open Tallora");
  EXPECT_TRUE(wait_until([] { return windows_titled("Tallora").size() == 1; }, 5s));
  watcher.ask("click Quit Tallora");
  EXPECT_EQ(app.wait(5s), 0);
}

TEST(TrayIndicator, ACheckItemTellsThePagesAndTheMarksFollowTheSavedPreferences) {
  const TempHome home;
  home.save_preferences(checked_preferences());
  TrayWatcher watcher;
  WebDriverSession session(Programs::automation_host(), home.environment());
  ASSERT_TRUE(watcher.next().contains("registered"));
  // The tray is up before the page has booted; the page listens for its toggles only from its boot.
  ASSERT_TRUE(wait_until(
      [&] { return session.execute("return document.documentElement.hasAttribute('data-booting')") == false; }, 10s));

  ASSERT_EQ(session.execute_async(R"(
    const done = arguments[arguments.length - 1];
    window.__TALLORA__.listen('tray-toggled', (payload) => { window.toggled = payload; })
        .then(() => done('listening'), (error) => done(String(error)));
  )"),
            "listening");
  watcher.ask("click Hide from Dock");
  EXPECT_TRUE(wait_until([&] { return session.execute("return window.toggled ?? null") == "hide-dock-icon"; }, 3s));
  // The page saves the flipped preference and asks for the menu again.
  EXPECT_TRUE(wait_until(
      [&] {
        const auto preferences = home.load_preferences();
        return preferences && !preferences->hide_dock_icon;
      },
      5s));
  // The new menu reaches the bus shortly after it is set.
  nlohmann::json menu;
  EXPECT_TRUE(wait_until(
      [&] {
        menu = watcher.ask("menu")["menu"];
        return menu.is_array() && menu.size() == 9 && menu[6]["checked"] == false;
      },
      3s))
      << menu;
  EXPECT_EQ(menu[4]["checked"], true);
}

// The tray's image is written into the data folder at every start: beside its place and renamed
// there, so that a link in its place is replaced and whatever it points to stays as it was.
TEST(TrayIndicator, TheIconImageReplacesALinkInItsPlaceAndNeverWritesThroughIt) {
  const TempHome home;
  const auto foreign = home.path() / "someone-elses.png";
  const std::string foreign_bytes = "not Tallora's";
  std::filesystem::create_directories(home.data_folder());
  std::ofstream(foreign, std::ios::binary) << foreign_bytes;
  const auto icon = home.data_folder() / "tallora-tray.png";
  std::filesystem::create_symlink(foreign, icon);
  const auto read = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };

  std::string image;
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    TrayWatcher watcher;
    Child app({Programs::tallora(), "--minimized"}, home.environment());
    ASSERT_TRUE(watcher.next().contains("registered"));
    EXPECT_TRUE(read(foreign) == foreign_bytes) << "the link's target was written";
    EXPECT_FALSE(std::filesystem::is_symlink(icon));
    const std::string written = read(icon);
    EXPECT_TRUE(written.starts_with("\x89PNG\r\n\x1a\n")) << written.size() << " bytes";
    // The next start finds its own image and leaves it as it is.
    if (start == 1) {
      EXPECT_TRUE(written == image) << "another image than the first start's";
    }
    image = written;
    EXPECT_FALSE(std::filesystem::exists(icon.string() + ".tmp"));
    watcher.ask("click Quit Tallora");
    EXPECT_EQ(app.wait(5s), 0);
  }
}

}  // namespace
}  // namespace tallora::window_testing
