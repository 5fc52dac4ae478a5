// The desktop layer's pure helpers; no display needed.
#include <gtest/gtest.h>

#include "desktop/keybinder_hotkeys.hpp"
#include "desktop/web_content.hpp"
#include "shell/widget_shortcut.hpp"

namespace tallora::desktop {
namespace {

TEST(Accelerator, EveryKeyOfTheGrammarNamesItsGtkKey) {
  struct Case {
    const char* shortcut;
    const char* accelerator;
  };
  const Case cases[] = {
      {"CmdOrCtrl+Shift+Space", "<Control><Shift>space"},
      {"Alt+Super+K", "<Alt><Super>k"},
      {"Ctrl+7", "<Control>7"},
      {"Ctrl+Tab", "<Control>Tab"},
      {"Ctrl+Esc", "<Control>Escape"},
      {"Ctrl+Return", "<Control>Return"},
      {"Ctrl+Comma", "<Control>comma"},
      {"Ctrl+Slash", "<Control>slash"},
      {"Ctrl+Period", "<Control>period"},
      {"Ctrl+Backslash", "<Control>backslash"},
      {"Shift+Alt+Ctrl+Z", "<Control><Shift><Alt>z"},
  };
  for (const auto& c : cases) {
    const auto combination = shell::shortcuts::parse(c.shortcut);
    ASSERT_TRUE(combination) << c.shortcut;
    EXPECT_EQ(accelerator_of(*combination), c.accelerator) << c.shortcut;
  }
}

TEST(PageOrigin, SchemeHostAndPortOnly) {
  EXPECT_EQ(WebContent::origin_of("tallora://localhost/index.html?soundDebug=1#x"), "tallora://localhost");
  EXPECT_EQ(WebContent::origin_of("https://example.org:8443/a"), "https://example.org:8443");
  EXPECT_EQ(WebContent::origin_of("about:blank"), "");
  EXPECT_EQ(WebContent::origin_of("not a uri"), "");
  EXPECT_EQ(WebContent::origin_of(nullptr), "");
}

}  // namespace
}  // namespace tallora::desktop
