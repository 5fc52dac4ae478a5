// The desktop layer's pure helpers; no display needed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "desktop/keybinder_hotkeys.hpp"
#include "desktop/rendering.hpp"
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

/// A stand-in for /dev/dri, removed afterwards.
class DeviceFolder {
public:
  DeviceFolder() : path_(std::filesystem::temp_directory_path() / ("tallora-dri-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
  }
  DeviceFolder(const DeviceFolder&) = delete;
  DeviceFolder& operator=(const DeviceFolder&) = delete;
  ~DeviceFolder() { std::filesystem::remove_all(path_); }

  const std::filesystem::path& path() const { return path_; }
  void add(const std::string& name) const {
    std::filesystem::create_directories(path_);
    std::ofstream(path_ / name).put('x');
  }

private:
  std::filesystem::path path_;
};

TEST(Rendering, OnlyARenderDeviceCountsAsAGpu) {
  const DeviceFolder folder;
  EXPECT_FALSE(has_render_node(folder.path())) << "no folder at all";
  // A display controller alone (a virtual machine's framebuffer) renders nothing.
  folder.add("card0");
  EXPECT_FALSE(has_render_node(folder.path()));
  folder.add("renderD128");
  EXPECT_TRUE(has_render_node(folder.path()));
}

TEST(Rendering, WithoutAGpuTheWebProcessesRasterizeOnTheCpuUnlessTheUserChoseOtherwise) {
  const DeviceFolder folder;
  folder.add("card0");
  g_unsetenv(cpu_raster_variable);
  EXPECT_TRUE(choose_rasterizer(folder.path()));
  EXPECT_STREQ(g_getenv(cpu_raster_variable), "1");

  // The programs Tallora starts for the user do not inherit it.
  GAppLaunchContext* context = new_launch_context();
  gchar** environment = g_app_launch_context_get_environment(context);
  EXPECT_EQ(g_environ_getenv(environment, cpu_raster_variable), nullptr);
  g_strfreev(environment);
  g_object_unref(context);

  g_setenv(cpu_raster_variable, "0", TRUE);
  EXPECT_FALSE(choose_rasterizer(folder.path()));
  EXPECT_STREQ(g_getenv(cpu_raster_variable), "0");

  g_unsetenv(cpu_raster_variable);
  folder.add("renderD128");
  EXPECT_FALSE(choose_rasterizer(folder.path()));
  EXPECT_EQ(g_getenv(cpu_raster_variable), nullptr);
}

}  // namespace
}  // namespace tallora::desktop
