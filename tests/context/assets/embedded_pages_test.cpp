#include "context/embedded_assets.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "context/assets/asset_files.hpp"

namespace tallora::context {
namespace {

using asset_files::captures;
using asset_files::chunk;
using asset_files::extension;
using asset_files::file;
using asset_files::paths_matching;

TEST(EmbeddedAssets, HoldsThePagesChunksFontsIconsAndBuildRecord) {
  for (std::string_view path :
       {"/index.html", "/settings.html", "/widget.html", "/fonts/tallora-serif.woff2", "/fonts/tallora-sans.woff2",
        "/fonts/DSEG7Classic-Regular.woff2", "/fonts/IBMPlexSans-Regular.woff2", "/fonts/IBMPlexMono-Regular.woff2",
        "/fonts/LICENSE-Inter.txt", "/fonts/LICENSE-IBMPlex.txt", "/fonts/LICENSE-DSEG.txt",
        "/fonts/LICENSE-SourceSerif4.txt", "/favicon.ico", "/favicon.png", "/logo-512.png", "/logo.png",
        "/build-info.json"}) {
    EXPECT_NE(find_embedded_asset(path), nullptr) << path;
  }
  for (std::string_view name : {"main", "settings", "widget", "style", "theme", "feedback", "sound-engine"}) {
    chunk(name, "js");
  }
  EXPECT_EQ(paths_matching(".*\\.js").size(), 7u);
  chunk("style", "css");
  chunk("widget", "css");
  EXPECT_EQ(paths_matching(".*\\.css").size(), 2u);
}

struct PageCase {
  std::string_view path;
  std::vector<std::string_view> fragments;  // markup that must stand in the page, in this order
  std::string_view entry;
  std::set<std::string> preloads;
  std::vector<std::string> sheets;
};

TEST(EmbeddedAssets, PagesCarryTheirHeadsBodiesAndChunks) {
  constexpr std::string_view themes =
      R"~(<meta name="theme-color" content="#f7f4ed" media="(prefers-color-scheme: light)" />
    <meta name="theme-color" content="#222720" media="(prefers-color-scheme: dark)" />)~";
  constexpr std::string_view fonts =
      R"~(<link rel="preload" href="/fonts/tallora-serif.woff2" as="font" type="font/woff2" crossorigin="anonymous" />
    <link rel="preload" href="/fonts/tallora-sans.woff2" as="font" type="font/woff2" crossorigin="anonymous" />)~";
  const PageCase cases[] = {
      {"/index.html",
       {R"~(<html lang="en" data-booting="true">)~",
        R"~(<meta name="viewport" content="width=device-width, initial-scale=1.0, viewport-fit=cover" />)~", themes,
        R"~(<meta name="color-scheme" content="light dark" />)~",
        R"~(<link rel="icon" href="/favicon.ico" type="image/x-icon" />)~",
        R"~(<link rel="icon" href="/favicon.png" type="image/png" sizes="32x32" />)~",
        R"~(<link rel="apple-touch-icon" href="/logo-512.png" sizes="180x180" />)~", fonts, "<title>Tallora</title>",
        "<body>", R"~(<a class="skip-link" href="#workspace">Skip to calculator</a>)~", R"~(<div id="app"></div>)~"},
       "main",
       {"style", "theme", "feedback"},
       {"style"}},
      {"/settings.html",
       {R"~(<html lang="en" data-booting="true">)~",
        R"~(<meta name="viewport" content="width=device-width, initial-scale=1.0, viewport-fit=cover" />)~", themes,
        R"~(<meta name="color-scheme" content="light dark" />)~", fonts, "<title>Tallora Settings</title>", "<body>",
        R"~(<div class="settings-window" id="settings-root"></div>)~"},
       "settings",
       {"style", "theme"},
       {"style"}},
      {"/widget.html",
       {R"~(<html lang="en">)~", R"~(<meta name="viewport" content="width=device-width, initial-scale=1.0" />)~",
        R"~(<meta name="color-scheme" content="light dark" />)~", fonts, "<title>Tallora Widget</title>",
        R"~(<body class="widget-body">)~", R"~(<div id="widget"></div>)~"},
       "widget",
       {"style", "feedback"},
       {"style", "widget"}},
  };
  for (const auto& page : cases) {
    SCOPED_TRACE(page.path);
    const std::string html = file(page.path);
    std::size_t at = 0;
    for (const auto fragment : page.fragments) {
      const auto found = html.find(fragment, at);
      ASSERT_NE(found, std::string::npos) << fragment;
      at = found + fragment.size();
    }
    const bool has_icons = page.path == "/index.html";
    EXPECT_EQ(html.find("favicon") != std::string::npos, has_icons);
    EXPECT_EQ(html.find("theme-color") != std::string::npos, page.path != "/widget.html");

    EXPECT_EQ(
        captures(html,
                 R"~(<script type="module" crossorigin src="/assets/([a-z]+(?:-[a-z]+)*)-[A-Za-z0-9_-]{8}\.js")~"),
        std::vector<std::string>{std::string(page.entry)});
    const auto preloads =
        captures(html, R"~(rel="modulepreload" crossorigin href="/assets/([a-z]+(?:-[a-z]+)*)-[A-Za-z0-9_-]{8}\.js")~");
    EXPECT_EQ(std::set<std::string>(preloads.begin(), preloads.end()), page.preloads);
    EXPECT_EQ(
        captures(html, R"~(rel="stylesheet" crossorigin href="/assets/([a-z]+(?:-[a-z]+)*)-[A-Za-z0-9_-]{8}\.css")~"),
        page.sheets);
    EXPECT_EQ(html.find("<script>"), std::string::npos) << "inline script";
  }
}

TEST(EmbeddedAssets, EveryPathNamedByAPageSheetOrScriptExists) {
  std::size_t named = 0;
  for (const auto& asset : embedded_assets()) {
    const auto ext = extension(asset.path);
    std::vector<std::string> paths;
    const std::string text = ext == ".html" || ext == ".css" || ext == ".js" ? decompress(asset) : std::string{};
    if (ext == ".html") {
      paths = captures(text, R"~((?:href|src)="(/[^"]*)")~");
    } else if (ext == ".css") {
      paths = captures(text, R"~(url\(["']?(/[^"')]+))~");
    } else if (ext == ".js") {
      // Chunks name each other relative to their folder, or from the root without the slash.
      for (const auto& name : captures(text, R"~(["'](?:\./|/?assets/)([A-Za-z0-9_.-]+\.(?:js|css|wav))["'])~")) {
        paths.push_back("/assets/" + name);
      }
    }
    for (const auto& path : paths) {
      EXPECT_NE(find_embedded_asset(path), nullptr) << asset.path << " names " << path;
    }
    named += paths.size();
  }
  // The page heads alone name more than twenty files: the scan found them.
  EXPECT_GT(named, 20u);
}

}  // namespace
}  // namespace tallora::context
