#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "context/app_context.hpp"
#include "context/content_security_policy.hpp"
#include "identity.hpp"
#include "shell/command_table.hpp"

namespace {

using namespace tallora::context;

TEST(AppContext, IdentityAndPackageRecord) {
  const AppContext context = build_app_context({}, tallora::shell::permission_table());
  EXPECT_EQ(context.product_name, "Tallora");
  EXPECT_EQ(context.version, "2.3.0");
  EXPECT_EQ(context.identifier, "com.tallora.app");
  EXPECT_EQ(context.package.name, "Tallora");
  EXPECT_EQ(context.package.package_name, "tallora-app");
  EXPECT_EQ(context.package.version, (SemanticVersion{2, 3, 0, "", ""}));
  EXPECT_TRUE(context.package.authors.empty());
  EXPECT_TRUE(context.package.description.empty());
  EXPECT_EQ(context.build.frontend_dist, "../ui/dist");
}

// The pages' package record is written by hand; the build's version is the one truth.
TEST(AppContext, ThePagesPackageCarriesTheBuildsVersion) {
  std::ifstream file(TALLORA_UI_PACKAGE_JSON);
  ASSERT_TRUE(file) << TALLORA_UI_PACKAGE_JSON;
  const auto package = nlohmann::json::parse(file);
  EXPECT_EQ(package.at("version").get<std::string>(), tallora::APP_VERSION);
}

TEST(AppContext, ContentSecurityPolicyIsSixDirectivesInOrder) {
  const AppContext context = build_app_context({}, tallora::shell::permission_table());
  EXPECT_EQ(context.content_security_policy,
            "default-src 'self'; connect-src 'self' ipc: http://ipc.localhost; img-src 'self' asset:; "
            "style-src 'self' 'unsafe-inline'; script-src 'self'; form-action 'none'");
}

TEST(AppContext, WindowRowsByLabel) {
  const AppContext context = build_app_context({}, tallora::shell::permission_table());
  ASSERT_EQ(context.windows.size(), 3u);
  const WindowSpec* main = context.window("main");
  const WindowSpec* settings = context.window("settings");
  const WindowSpec* widget = context.window("widget");
  ASSERT_TRUE(main && settings && widget);
  EXPECT_EQ(context.window("Main"), nullptr);
  EXPECT_EQ(context.window(""), nullptr);

  EXPECT_EQ(main->url, "index.html");
  EXPECT_EQ(main->title, "Tallora");
  EXPECT_EQ(main->width, 1180);
  EXPECT_EQ(main->height, 860);
  EXPECT_EQ(main->minWidth, 320);
  EXPECT_EQ(main->minHeight, 520);
  EXPECT_EQ(settings->url, "settings.html");
  EXPECT_EQ(settings->title, "Tallora Settings");
  EXPECT_EQ(settings->width, 900);
  EXPECT_EQ(settings->height, 720);
  EXPECT_EQ(settings->minWidth, 360);
  EXPECT_EQ(settings->minHeight, 480);
  EXPECT_EQ(widget->url, "widget.html");
  EXPECT_EQ(widget->title, "Tallora Widget");
  EXPECT_EQ(widget->width, 460);
  EXPECT_EQ(widget->height, 168);
  EXPECT_FALSE(widget->minWidth || widget->minHeight);

  const Rgba page{0xf7, 0xf4, 0xed, 255};
  EXPECT_EQ(main->backgroundColor, page);
  EXPECT_EQ(settings->backgroundColor, page);
  EXPECT_FALSE(widget->backgroundColor);

  // The widget draws its own card: frameless, transparent, on top, out of the taskbar, no focus.
  EXPECT_FALSE(widget->resizable || widget->focus || widget->decorations || widget->shadow);
  EXPECT_TRUE(widget->transparent && widget->alwaysOnTop && widget->skipTaskbar);
  for (const WindowSpec* row : {main, settings}) {
    EXPECT_TRUE(row->resizable && row->focus && row->decorations && row->shadow) << row->label;
    EXPECT_FALSE(row->transparent || row->alwaysOnTop || row->skipTaskbar) << row->label;
  }
  for (const WindowSpec& row : context.windows) {
    EXPECT_FALSE(row.create || row.visible) << "no window is made at start or shown when made: " << row.label;
    EXPECT_FALSE(row.maxWidth || row.maxHeight || row.x || row.y) << row.label;
    EXPECT_FALSE(row.center || row.fullscreen || row.maximized || row.alwaysOnBottom || row.incognito);
    EXPECT_TRUE(row.dragDropEnabled && row.maximizable && row.minimizable && row.closable && row.focusable);
  }
}

TEST(AppContext, SemanticVersions) {
  EXPECT_EQ(parse_semantic_version("10.0.7"), (SemanticVersion{10, 0, 7, "", ""}));
  EXPECT_EQ(parse_semantic_version("1.2.3-rc.1+build.5"), (SemanticVersion{1, 2, 3, "rc.1", "build.5"}));
  for (const char* bad : {"", "2.3", "2.3.0.1", "02.3.0", "2.3.x", "2..0", "2.3.0-", "2.3.0+", "2.3.0-a..b", " 2.3.0",
                          "-1.2.3", "2.3.0-\xc3\xa9"}) {
    EXPECT_FALSE(parse_semantic_version(bad)) << bad;
  }
}

}  // namespace

namespace {

TEST(AppContext, DefaultWindowIconIsA32By32RgbaImageWithTransparentCorners) {
  const AppContext context = build_app_context(embedded_assets(), tallora::shell::permission_table());
  ASSERT_TRUE(context.default_window_icon);
  const WindowIcon& icon = *context.default_window_icon;
  EXPECT_EQ(icon.width, 32u);
  EXPECT_EQ(icon.height, 32u);
  ASSERT_EQ(icon.rgba.size(), 4096u);
  const auto alpha = [&](std::size_t x, std::size_t y) { return icon.rgba[(y * 32 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_EQ(alpha(31, 0), 0);
  EXPECT_EQ(alpha(0, 31), 0);
  EXPECT_EQ(alpha(31, 31), 0);
  EXPECT_EQ(alpha(16, 16), 255);
  EXPECT_EQ(context.embedded_files.data(), embedded_assets().data()) << "the caller's table, not a copy";
}

}  // namespace
