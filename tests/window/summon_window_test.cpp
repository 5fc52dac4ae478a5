#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "harness.hpp"

namespace tallora::window_testing {
namespace {

/// The top-level windows the X server maps, each with where it was at that moment, followed
/// through the server's own events in their order (a window may be moved again at once).
class MapRecorder {
public:
  struct Mapped {
    std::string title;
    bool override_redirect = false;
    bool on_screen = false;
  };

  MapRecorder() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) throw std::runtime_error("no X display");
    root_ = DefaultRootWindow(display_);
    width_ = DisplayWidth(display_, DefaultScreen(display_));
    height_ = DisplayHeight(display_, DefaultScreen(display_));
    XSelectInput(display_, root_, SubstructureNotifyMask);
    XSync(display_, False);
  }
  MapRecorder(const MapRecorder&) = delete;
  MapRecorder& operator=(const MapRecorder&) = delete;
  ~MapRecorder() { XCloseDisplay(display_); }

  /// Every map so far, oldest first, and how many windows titled `title` were unmapped.
  const std::vector<Mapped>& maps() {
    read();
    return maps_;
  }
  int unmaps_of(const std::string& title) {
    read();
    return unmapped_.contains(title) ? unmapped_[title] : 0;
  }

private:
  struct Place {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
  };

  void read() {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      switch (event.type) {
        case CreateNotify: {
          const auto& e = event.xcreatewindow;
          places_[e.window] = {e.x, e.y, e.width, e.height};
          break;
        }
        case ConfigureNotify: {
          const auto& e = event.xconfigure;
          places_[e.window] = {e.x, e.y, e.width, e.height};
          break;
        }
        case MapNotify: {
          const auto& e = event.xmap;
          const Place place = places_[e.window];
          const bool on_screen =
              place.x < width_ && place.y < height_ && place.x + place.width > 0 && place.y + place.height > 0;
          maps_.push_back({title(e.window), e.override_redirect != False, on_screen});
          break;
        }
        case UnmapNotify:
          if (event.xunmap.event == root_ && event.xunmap.send_event == False) {
            ++unmapped_[title(event.xunmap.window)];
          }
          break;
        default: break;
      }
    }
  }

  std::string title(Window window) {
    char* name = nullptr;
    std::string text;
    // A window may be gone by the time its name is asked for.
    auto* previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    if (XFetchName(display_, window, &name) != 0 && name != nullptr) {
      text = name;
      XFree(name);
    }
    XSync(display_, False);
    XSetErrorHandler(previous);
    return text;
  }

  Display* display_;
  Window root_ = 0;
  int width_ = 0;
  int height_ = 0;
  std::map<Window, Place> places_;
  std::vector<Mapped> maps_;
  std::map<std::string, int> unmapped_;
};

/// The tape of the saved workspace, as (expression, displayed result) pairs.
std::vector<std::pair<std::string, std::string>> saved_tape(const TempHome& home) {
  std::ifstream file(home.data_folder() / "workspace.json");
  const auto workspace = nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(file), {}), nullptr, false);
  std::vector<std::pair<std::string, std::string>> tape;
  if (workspace.is_object() && workspace.contains("tape") && workspace["tape"].is_array()) {
    for (const auto& item : workspace["tape"]) {
      tape.emplace_back(item.value("expression", ""), item.value("displayed", ""));
    }
  }
  return tape;
}

/// Wall-clock milliseconds of the main page's own mark `name`, from the marks build's log, or none.
std::optional<double> page_mark(const std::filesystem::path& log, const std::string& name) {
  std::ifstream file(log);
  std::string line;
  while (std::getline(file, line)) {
    const auto at = line.find(" page-marks ");
    if (at == std::string::npos) continue;
    const auto marks = nlohmann::json::parse(line.substr(at + 12), nullptr, false);
    if (!marks.is_array() || marks.empty() || !marks[0].is_number()) continue;
    for (std::size_t i = 1; i < marks.size(); ++i) {
      if (marks[i].is_array() && marks[i].size() == 2 && marks[i][0] == name && marks[i][1].is_number()) {
        return marks[0].get<double>() + marks[i][1].get<double>();
      }
    }
  }
  return std::nullopt;
}

double now_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

/// With a window manager or without one (as on the benchmark's display).
class WindowSummon : public ::testing::TestWithParam<bool> {};

TEST_P(WindowSummon, AMinimizedStartShowsNothingOnScreenAndASummonedWindowTakesKeysAtOnce) {
  const bool managed = GetParam();
  std::optional<Child> window_manager;
  if (managed) {
    window_manager.emplace(std::vector<std::string>{"/usr/bin/openbox", "--sm-disable"}, Environment{});
    ASSERT_TRUE(wait_until(
        [] {
          return run_tool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") != std::string::npos;
        },
        5s));
  }
  const TempHome home;
  auto preferences = service::StoredPreferences::defaults();
  preferences.accepted_terms_version = "2026-11-29";
  home.save_preferences(preferences);
  MapRecorder recorder;
  // The product's window code, telling its moments (and, once shown, the page's own marks).
  const auto log = home.path() / "marks.log";
  Child app({"/bin/sh", "-c", "exec \"$0\" --minimized 2>\"$1\"", Programs::startup_marks(), log.string()},
            home.environment());

  // The main page draws once while it waits in the tray, in a window mapped away from the
  // screen and unmapped again; nothing is ever mapped where the user could see it.
  ASSERT_TRUE(wait_until([&] { return recorder.unmaps_of("Tallora") >= 1; }, 10s));
  std::this_thread::sleep_for(500ms);
  const auto& before = recorder.maps();
  EXPECT_FALSE(before.empty());
  for (const auto& map : before) {
    // The window manager's own windows stay out of this (it frames only windows it manages).
    if (managed && map.title != "Tallora") continue;
    EXPECT_FALSE(map.on_screen) << "\"" << map.title << "\" was mapped on screen";
    EXPECT_TRUE(map.override_redirect) << "\"" << map.title << "\" was mapped for the window manager";
  }
  EXPECT_TRUE(windows_titled("Tallora").empty());
  const std::size_t seen = before.size();

  const double summoned_at = now_ms();
  Child again({Programs::tallora()}, home.environment());
  EXPECT_EQ(again.wait(10s), 0);
  ASSERT_TRUE(wait_until([] { return windows_titled("Tallora").size() == 1; }, 5s));
  const auto& after = recorder.maps();
  ASSERT_GT(after.size(), seen);
  if (!managed) {
    EXPECT_EQ(after.back().title, "Tallora");
    EXPECT_TRUE(after.back().on_screen);
    EXPECT_FALSE(after.back().override_redirect);
  }

  // Straight from the keyboard, with no click: the window and its page have the keys.
  (void)run_tool({"xdotool", "key", "1", "2", "3", "asterisk", "3", "Return"});
  EXPECT_TRUE(wait_until(
      [&] {
        const auto tape = saved_tape(home);
        return !tape.empty() && tape.back() == std::pair<std::string, std::string>(
                                                   "123\xC3\x97"
                                                   "3",
                                                   "369");
      },
      5s))
      << "the expression typed after the summon was not calculated and saved: " << [&] {
           std::string listed;
           for (const auto& [expression, displayed] : saved_tape(home)) listed += expression + " = " + displayed + "; ";
           return listed;
         }();

  // The page learns that it is shown only now: its booting guard lifts after the summon, not
  // when it drew away from the screen (a notice's time would have run there too).
  std::optional<double> interactive;
  ASSERT_TRUE(wait_until([&] { return (interactive = page_mark(log, "tallora-interactive")).has_value(); }, 10s));
  EXPECT_GE(*interactive, summoned_at - 100)
      << "the page saw itself shown " << static_cast<long>(summoned_at - *interactive) << " ms before the summon";
}

std::string managed_name(const ::testing::TestParamInfo<bool>& param) {
  return param.param ? "UnderAWindowManager" : "WithoutOne";
}

// Not ::testing::Bool: Xlib.h defines Bool as a macro.
INSTANTIATE_TEST_SUITE_P(Display, WindowSummon, ::testing::Values(false, true), managed_name);

}  // namespace
}  // namespace tallora::window_testing
