// The web files compiled into the program: one Brotli stream per request path.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tallora::context {

/// One embedded file.
struct EmbeddedAsset {
  std::string_view path;                  ///< request path, beginning with "/"
  std::string_view content_type;          ///< the type it is served with, chosen by extension
  std::span<const unsigned char> brotli;  ///< the file as one Brotli stream
  std::size_t size;                       ///< length of the file itself
};

/// Every embedded file, sorted by path in byte order.
std::span<const EmbeddedAsset> embedded_assets() noexcept;

/// The file with exactly this request path (no query, no fragment), or null.
const EmbeddedAsset* find_embedded_asset(std::string_view path) noexcept;

/// The line logged when a request path has no file.
std::string asset_fallback_message(std::string_view path);

/// The file for a request path; a path with no file gets "/index.html", after `log`
/// receives `asset_fallback_message(path)`.
const EmbeddedAsset& embedded_asset_or_index(std::string_view path, const std::function<void(std::string_view)>& log);

/// The content-security-policy sources of the script files, one "'sha256-<Base64>'" each,
/// in the order of their paths.
std::span<const std::string_view> script_hash_sources() noexcept;

/// The bytes of a Brotli stream that must decode to exactly `size` bytes; nothing when the
/// stream is damaged, truncated, or of another length.
std::optional<std::string> brotli_decompress(std::span<const unsigned char> stream, std::size_t size);

/// The bytes of an embedded file. Its stream was made by the build, so a failure to decode
/// it is an invariant failure.
std::string decompress(const EmbeddedAsset& asset);

namespace detail {
/// The generated table and hashes (from the build directory).
std::span<const EmbeddedAsset> generated_assets() noexcept;
std::span<const std::string_view> generated_script_hashes() noexcept;
}  // namespace detail

}  // namespace tallora::context
