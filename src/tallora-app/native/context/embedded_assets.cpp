#include "context/embedded_assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "tallora-core/invariant.hpp"

namespace tallora::context {

std::span<const EmbeddedAsset> embedded_assets() noexcept { return detail::generated_assets(); }

const EmbeddedAsset* find_embedded_asset(std::string_view path) noexcept {
  const auto assets = embedded_assets();
  const auto it = std::lower_bound(assets.begin(), assets.end(), path,
                                   [](const EmbeddedAsset& asset, std::string_view p) { return asset.path < p; });
  if (it == assets.end() || it->path != path) {
    return nullptr;
  }
  return &*it;
}

std::string asset_fallback_message(std::string_view path) {
  std::string message = "Asset `";
  message += path;
  message += "` not found; fallback to index.html";
  return message;
}

const EmbeddedAsset& embedded_asset_or_index(std::string_view path, const std::function<void(std::string_view)>& log) {
  if (const EmbeddedAsset* asset = find_embedded_asset(path)) {
    return *asset;
  }
  if (log) {
    log(asset_fallback_message(path));
  }
  const EmbeddedAsset* index = find_embedded_asset("/index.html");
  if (index == nullptr) {
    invariant_failure("the embedded files have no /index.html");
  }
  return *index;
}

std::span<const std::string_view> script_hash_sources() noexcept { return detail::generated_script_hashes(); }

std::optional<std::string> brotli_decompress(std::span<const unsigned char> stream, std::size_t size) {
  // One byte of room beyond `size` tells a longer stream from an exact one.
  std::string out(size + 1, '\0');
  std::size_t decoded = out.size();
  const auto result =
      BrotliDecoderDecompress(stream.size(), stream.data(), &decoded, reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != size) {
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

std::string decompress(const EmbeddedAsset& asset) {
  auto bytes = brotli_decompress(asset.brotli, asset.size);
  if (!bytes) {
    invariant_failure("an embedded file does not decompress");
  }
  return std::move(*bytes);
}

}  // namespace tallora::context
