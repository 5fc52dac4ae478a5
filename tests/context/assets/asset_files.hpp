// Helpers of the embedded-file tests: read files from the table, name their kinds.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "context/embedded_assets.hpp"

namespace tallora::context::asset_files {

inline std::string file(std::string_view path) {
  const EmbeddedAsset* asset = find_embedded_asset(path);
  if (asset == nullptr) {
    ADD_FAILURE() << "no embedded file " << path;
    return {};
  }
  return decompress(*asset);
}

inline std::string_view extension(std::string_view path) {
  const auto dot = path.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : path.substr(dot);
}

// Every embedded file path that matches `pattern`.
inline std::vector<std::string> paths_matching(const std::string& pattern) {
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
inline std::string chunk(std::string_view name, std::string_view ext) {
  const auto found = paths_matching("/assets/" + std::string(name) + "-[A-Za-z0-9_-]{8}\\." + std::string(ext));
  EXPECT_EQ(found.size(), 1u) << name << ext;
  return found.empty() ? std::string{} : found.front();
}

inline std::vector<std::string> captures(const std::string& text, const std::string& pattern) {
  const std::regex re(pattern);
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
    out.push_back((*it)[1].str());
  }
  return out;
}

}  // namespace tallora::context::asset_files
