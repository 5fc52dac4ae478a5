// Window dragging from a page: a press in the widget's page that asks for a
// drag lets the window manager move the widget with the pointer; the other
// windows are refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "harness.hpp"
#include "webdriver.hpp"

namespace tallora::window_testing {
namespace {

struct Geometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

Geometry geometry_of(const std::string& window) {
  std::istringstream lines(run_tool({"xdotool", "getwindowgeometry", "--shell", window}));
  Geometry result;
  for (std::string line; std::getline(lines, line);) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const auto name = line.substr(0, equals);
    const int value = std::stoi(line.substr(equals + 1));
    if (name == "X") result.x = value;
    if (name == "Y") result.y = value;
    if (name == "WIDTH") result.width = value;
    if (name == "HEIGHT") result.height = value;
  }
  return result;
}

void move_pointer(int x, int y) { (void)run_tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}); }

class WindowDragging : public ::testing::Test {
protected:
  WindowDragging() {
    // Openbox resists moves at screen and window edges by default: that would
    // bend the drag.
    std::ofstream(window_manager_config) << R"(<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <resistance><strength>0</strength><screen_edge_strength>0</screen_edge_strength></resistance>
</openbox_config>
)";
    window_manager = std::make_unique<Child>(
        std::vector<std::string>{"/usr/bin/openbox", "--sm-disable", "--config-file", window_manager_config.string()},
        Environment{});
    EXPECT_TRUE(wait_until(
        [] {
          return run_tool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") != std::string::npos;
        },
        5s));
    session = std::make_unique<WebDriverSession>(Programs::automation_host(), home.environment());
  }

  /// Makes the page at `page` the current one; false when no such page is open.
  bool switch_to_page(const std::string& page) {
    for (const auto& handle : session->window_handles()) {
      session->switch_to(handle);
      if (session->url().ends_with(page)) return true;
    }
    return false;
  }

  /// The single visible window titled `title`, once there is one.
  static std::string visible_window(const std::string& title) {
    std::string found;
    wait_until(
        [&] {
          const auto ids = windows_titled(title);
          found = ids.size() == 1 ? ids.front() : std::string();
          return !found.empty();
        },
        5s);
    return found;
  }

  /// Presses the button at (x, y) in the current page, whose press handler asks
  /// for a drag; with the button held, moves the pointer by (dx, dy) (until
  /// `arrived` holds, when given), then releases. The answer of the drag
  /// command as {ok, value}.
  nlohmann::json press_drag_release(int x, int y, int dx, int dy, const std::function<bool()>& arrived) {
    session->execute(R"(
      window.dragAnswer = null;
      document.addEventListener('mousedown', () => {
        window.__TALLORA__.invoke('plugin:window|start_dragging').then(
            (value) => { window.dragAnswer = {ok: true, value: value === undefined ? null : value}; },
            (error) => { window.dragAnswer = {ok: false, value: String(error)}; });
      }, {once: true});
      return null;
    )");
    move_pointer(x, y);
    (void)run_tool({"xdotool", "mousedown", "1"});
    nlohmann::json answer;
    wait_until(
        [&] {
          answer = session->execute("return window.dragAnswer");
          return !answer.is_null();
        },
        5s);
    // The window manager takes the pointer a moment after the request: keep
    // moving until the move shows, ending each round on the target so the last
    // motion decides.
    wait_until(
        [&] {
          move_pointer(x + dx / 2, y + dy / 2);
          move_pointer(x + dx, y + dy);
          return !arrived || arrived();
        },
        3s);
    (void)run_tool({"xdotool", "mouseup", "1"});
    return answer;
  }

  TempHome home;
  std::filesystem::path window_manager_config = home.path() / "openbox.xml";
  std::unique_ptr<Child> window_manager;
  std::unique_ptr<WebDriverSession> session;
};

TEST_F(WindowDragging, APressInTheWidgetDragsItWithThePointerAndOtherWindowsAreRefused) {
  constexpr int dx = 150;
  constexpr int dy = 90;
  // Over the main page the request is refused and the window stays where it is.
  const auto main_window = visible_window("Tallora");
  ASSERT_FALSE(main_window.empty());
  const auto main_before = geometry_of(main_window);
  const auto refused = press_drag_release(main_before.x + 60, main_before.y + 60, dx, dy, nullptr);
  EXPECT_EQ(refused,
            (nlohmann::json{{"ok", false}, {"value", "Command plugin:window|start_dragging not allowed by ACL"}}));
  const auto main_after = geometry_of(main_window);
  EXPECT_EQ(main_after.x, main_before.x);
  EXPECT_EQ(main_after.y, main_before.y);

  // In the middle of the screen, so the drag stays clear of its edges.
  ASSERT_TRUE(session->invoke("show_widget")["ok"].get<bool>());
  ASSERT_TRUE(session->invoke("center_widget")["ok"].get<bool>());
  const auto widget = visible_window("Tallora Widget");
  ASSERT_FALSE(widget.empty());
  ASSERT_TRUE(switch_to_page("/widget.html"));
  std::istringstream screen(run_tool({"xdotool", "getdisplaygeometry"}));
  int screen_width = 0;
  int screen_height = 0;
  screen >> screen_width >> screen_height;
  Geometry before;
  ASSERT_TRUE(wait_until(
      [&] {
        before = geometry_of(widget);
        return std::abs(before.x + before.width / 2 - screen_width / 2) <= 2 &&
               std::abs(before.y + before.height / 2 - screen_height / 2) <= 2;
      },
      3s))
      << "widget at " << before.x << "," << before.y;
  const auto moved = [&] {
    const auto now = geometry_of(widget);
    return std::abs(now.x - (before.x + dx)) <= 2 && std::abs(now.y - (before.y + dy)) <= 2;
  };
  const auto answer = press_drag_release(before.x + before.width / 2, before.y + before.height / 2, dx, dy, moved);
  EXPECT_EQ(answer, (nlohmann::json{{"ok", true}, {"value", nullptr}}));
  EXPECT_TRUE(moved()) << "widget at " << geometry_of(widget).x << "," << geometry_of(widget).y << ", was at "
                       << before.x << "," << before.y;

  // Released: further pointer moves leave the widget where it was dropped.
  const auto dropped = geometry_of(widget);
  move_pointer(before.x + 10, before.y + 10);
  const auto later = geometry_of(widget);
  EXPECT_EQ(later.x, dropped.x);
  EXPECT_EQ(later.y, dropped.y);
}

}  // namespace
}  // namespace tallora::window_testing
