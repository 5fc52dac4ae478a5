#include "context/embedded_assets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "context/assets/asset_files.hpp"

namespace tallora::context {
namespace {

using asset_files::file;
using asset_files::paths_matching;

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
