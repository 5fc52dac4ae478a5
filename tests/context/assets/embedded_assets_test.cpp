#include "context/embedded_assets.hpp"

#include <gtest/gtest.h>

#include <glib.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "context/assets/asset_files.hpp"

namespace tallora::context {
namespace {

using asset_files::extension;

TEST(EmbeddedAssets, TableIsSortedAndEveryRowDecodesWithTheTypeOfItsExtension) {
  const std::map<std::string_view, std::string_view> types = {
      {".html", "text/html"},        {".js", "text/javascript"}, {".css", "text/css"},
      {".json", "application/json"}, {".txt", "text/plain"},     {".woff2", "application/font-woff"},
      {".wav", "audio/x-wav"},       {".png", "image/png"},      {".ico", "image/vnd.microsoft.icon"},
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

}  // namespace
}  // namespace tallora::context
