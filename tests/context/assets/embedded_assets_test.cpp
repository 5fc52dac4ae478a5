#include "context/embedded_assets.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace tallora::context {
namespace {

std::string file(std::string_view path) {
  const EmbeddedAsset* asset = find_embedded_asset(path);
  if (asset == nullptr) {
    ADD_FAILURE() << "no embedded file " << path;
    return {};
  }
  return decompress(*asset);
}

std::string_view extension(std::string_view path) {
  const auto dot = path.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : path.substr(dot);
}

// Every embedded file path that matches `pattern`.
std::vector<std::string> paths_matching(const std::string& pattern) {
  const std::regex re(pattern);
  std::vector<std::string> found;
  for (const auto& asset : embedded_assets()) {
    if (std::regex_match(std::string(asset.path), re)) {
      found.emplace_back(asset.path);
    }
  }
  return found;
}

// The one script or sheet the build made for a chunk name, e.g. "/assets/style-Ci5J9Q8l.js".
std::string chunk(std::string_view name, std::string_view ext) {
  const auto found = paths_matching("/assets/" + std::string(name) + "-[A-Za-z0-9_-]{8}\\." + std::string(ext));
  EXPECT_EQ(found.size(), 1u) << name << ext;
  return found.empty() ? std::string{} : found.front();
}

std::vector<std::string> captures(const std::string& text, const std::string& pattern) {
  const std::regex re(pattern);
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
    out.push_back((*it)[1].str());
  }
  return out;
}

TEST(EmbeddedAssets, TableIsSortedAndEveryRowDecodesWithTheTypeOfItsExtension) {
  const std::map<std::string_view, std::string_view> types = {
      {".html", "text/html"},   {".js", "text/javascript"},      {".css", "text/css"},
      {".json", "application/json"}, {".txt", "text/plain"},    {".woff2", "application/font-woff"},
      {".wav", "audio/x-wav"},  {".png", "image/png"},           {".ico", "image/vnd.microsoft.icon"},
  };
  const auto assets = embedded_assets();
  ASSERT_FALSE(assets.empty());
  for (std::size_t i = 0; i < assets.size(); ++i) {
    const auto& asset = assets[i];
    SCOPED_TRACE(asset.path);
    ASSERT_TRUE(asset.path.starts_with("/"));
    if (i > 0) {
      EXPECT_LT(assets[i - 1].path, asset.path);
    }
    const auto type = types.find(extension(asset.path));
    ASSERT_NE(type, types.end());
    EXPECT_EQ(asset.content_type, type->second);
    EXPECT_EQ(decompress(asset).size(), asset.size);
  }
}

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

TEST(EmbeddedAssets, LookupIsByExactPath) {
  for (const auto& asset : embedded_assets()) {
    EXPECT_EQ(find_embedded_asset(asset.path), &asset) << asset.path;
  }
  for (std::string_view path : {"", "/", "index.html", "/index.html?soundDebug", "/index.html#top", "/INDEX.HTML",
                                "/index.html/", "/fonts", "/fonts/", "//index.html", "/zzz"}) {
    EXPECT_EQ(find_embedded_asset(path), nullptr) << path;
  }
}

TEST(EmbeddedAssets, UnknownPathFallsBackToIndexWithOneLogLine) {
  std::vector<std::string> lines;
  const auto log = [&](std::string_view line) { lines.emplace_back(line); };

  EXPECT_EQ(embedded_asset_or_index("/missing.js", log).path, "/index.html");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Asset `/missing.js` not found; fallback to index.html");

  EXPECT_EQ(embedded_asset_or_index("/widget.html", log).path, "/widget.html");
  EXPECT_EQ(lines.size(), 1u);

  EXPECT_EQ(embedded_asset_or_index("/nothing", nullptr).path, "/index.html");
}

TEST(BrotliDecompress, DecodesOnlyCompleteStreamsOfTheStatedLength) {
  const std::string text = "Tallora 2 + 2 = 4";
  // One uncompressed meta-block holding `text`, then the last empty meta-block.
  std::vector<unsigned char> stream = {11, 8, 128};
  stream.insert(stream.end(), text.begin(), text.end());
  stream.push_back(3);
  const std::vector<unsigned char> empty_stream = {59};

  EXPECT_EQ(brotli_decompress(stream, text.size()), text);
  EXPECT_EQ(brotli_decompress(empty_stream, 0), "");
  EXPECT_EQ(brotli_decompress(stream, text.size() - 1), std::nullopt);
  EXPECT_EQ(brotli_decompress(stream, text.size() + 1), std::nullopt);
  EXPECT_EQ(brotli_decompress(std::span(stream).first(stream.size() - 1), text.size()), std::nullopt);
  EXPECT_EQ(brotli_decompress({}, 0), std::nullopt);
  const std::vector<unsigned char> garbage = {0xff, 0xff, 0xff, 0xff, 0x00, 0x12};
  EXPECT_EQ(brotli_decompress(garbage, 4), std::nullopt);
}

std::string sha256_source(const std::string& bytes) {
  auto* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(bytes.data()), static_cast<gssize>(bytes.size()));
  guint8 digest[32];
  gsize length = sizeof digest;
  g_checksum_get_digest(checksum, digest, &length);
  g_checksum_free(checksum);
  const std::unique_ptr<gchar, decltype(&g_free)> base64(g_base64_encode(digest, length), g_free);
  return "'sha256-" + std::string(base64.get()) + "'";
}

TEST(EmbeddedAssets, ScriptHashesAreTheSha256OfEachScriptInPathOrder) {
  std::vector<std::string> expected;
  for (const auto& asset : embedded_assets()) {
    if (extension(asset.path) == ".js") {
      expected.push_back(sha256_source(decompress(asset)));
    }
  }
  const auto sources = script_hash_sources();
  ASSERT_EQ(sources.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(sources[i], expected[i]);
  }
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

    EXPECT_EQ(captures(html, R"~(<script type="module" crossorigin src="/assets/([a-z-]+)-[^"]+\.js")~"),
              std::vector<std::string>{std::string(page.entry)});
    const auto preloads = captures(html, R"~(rel="modulepreload" crossorigin href="/assets/([a-z-]+)-[^"]+\.js")~");
    EXPECT_EQ(std::set<std::string>(preloads.begin(), preloads.end()), page.preloads);
    EXPECT_EQ(captures(html, R"~(rel="stylesheet" crossorigin href="/assets/([a-z-]+)-[^"]+\.css")~"), page.sheets);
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

TEST(EmbeddedAssets, BuildRecordNamesTheVersionRevisionFingerprintAndTime) {
  const std::string text = file("/build-info.json");
  const auto record = nlohmann::ordered_json::parse(text);
  std::vector<std::string> keys;
  for (const auto& item : record.items()) {
    keys.push_back(item.key());
    EXPECT_TRUE(item.value().is_string()) << item.key();
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "revision", "fingerprint", "builtAt", "id"}));
  const std::string version = record["version"], revision = record["revision"];
  const std::string fingerprint = record["fingerprint"], built_at = record["builtAt"];
  EXPECT_EQ(version, "2.3.0");
  EXPECT_TRUE(std::regex_match(revision, std::regex("[0-9a-f]{8}"))) << revision;
  EXPECT_TRUE(std::regex_match(fingerprint, std::regex("[0-9a-f]{10}"))) << fingerprint;
  EXPECT_TRUE(std::regex_match(built_at, std::regex(R"~(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)~"))) << built_at;
  std::string compact;
  std::copy_if(built_at.begin(), built_at.end(), std::back_inserter(compact),
               [](char c) { return c != '-' && c != ':' && c != '.'; });
  EXPECT_EQ(record["id"], version + "+" + revision + "." + fingerprint + "." + compact);
  EXPECT_NE(text.find("{\n  \"version\": \"2.3.0\",\n  \"revision\""), std::string::npos) << text;
}

std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
  }
  return value;
}

std::uint32_t little_endian(const std::string& bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = width; i-- > 0;) {
    value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
  }
  return value;
}

// Width, height, bit depth and colour type of a PNG image starting at `at`.
std::vector<std::uint32_t> png_header(const std::string& bytes, std::size_t at = 0) {
  EXPECT_EQ(bytes.substr(at, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(bytes.substr(at + 12, 4), "IHDR");
  return {big_endian(bytes, at + 16), big_endian(bytes, at + 20), static_cast<unsigned char>(bytes.at(at + 24)),
          static_cast<unsigned char>(bytes.at(at + 25))};
}

TEST(EmbeddedAssets, ImagesAreRgbaPngsOfTheirSizes) {
  const std::pair<std::string_view, std::uint32_t> images[] = {
      {"/favicon.png", 64}, {"/logo-512.png", 512}, {"/logo.png", 1254}};
  for (const auto& [path, side] : images) {
    EXPECT_EQ(png_header(file(path)), (std::vector<std::uint32_t>{side, side, 8, 6})) << path;
  }

  const std::string ico = file("/favicon.ico");
  ASSERT_GE(ico.size(), 6u);
  EXPECT_EQ(little_endian(ico, 0, 2), 0u);
  EXPECT_EQ(little_endian(ico, 2, 2), 1u);
  ASSERT_EQ(little_endian(ico, 4, 2), 5u);
  const std::uint32_t sides[] = {16, 24, 32, 48, 64};
  for (std::size_t i = 0; i < 5; ++i) {
    const std::size_t entry = 6 + 16 * i;
    EXPECT_EQ(static_cast<unsigned char>(ico.at(entry)), sides[i]);
    EXPECT_EQ(little_endian(ico, entry + 6, 2), 32u);
    const auto length = little_endian(ico, entry + 8, 4);
    const auto offset = little_endian(ico, entry + 12, 4);
    ASSERT_LE(std::size_t{offset} + length, ico.size());
    EXPECT_EQ(png_header(ico, offset), (std::vector<std::uint32_t>{sides[i], sides[i], 8, 6}));
  }
}

TEST(EmbeddedAssets, FontsAreWoff2WithTheirLicences) {
  for (const auto& path : paths_matching("/fonts/.*\\.woff2")) {
    EXPECT_EQ(file(path).substr(0, 4), "wOF2") << path;
  }
  for (const auto& path : paths_matching("/fonts/LICENSE-.*\\.txt")) {
    const std::string text = file(path);
    EXPECT_TRUE(text.starts_with("Copyright")) << path;
    EXPECT_NE(text.find("SIL Open Font License, Version 1.1"), std::string::npos) << path;
  }
  EXPECT_EQ(paths_matching("/fonts/.*").size(), 9u);
}

}  // namespace
}  // namespace tallora::context
