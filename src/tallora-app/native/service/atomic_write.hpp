// Replacing a saved JSON file: keep the old content as the "json.bak" sibling, write the new
// content to the "json.tmp" sibling, force it to disk and rename it into place.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "service/file_system.hpp"

namespace tallora::service {

/// The sibling named by replacing the file's extension "json" with `extension`.
std::filesystem::path sibling_with_extension(const std::filesystem::path& path, std::string_view extension);

/// Holds off every other writer of one file in this process while it lives. Writers of the
/// same file share one temporary sibling, so they must not overlap. Re-entrant per thread.
class FileWriterLock {
public:
  explicit FileWriterLock(const std::filesystem::path& path);

private:
  std::unique_lock<std::recursive_mutex> lock_;
};

/// Writes `bytes` as the new content of `path`; `label` ("settings" or "workspace") names the
/// file in messages. Nothing on success, else the message of the step that failed. A crash
/// at any moment leaves the file with its old or its new content, never a mix.
std::optional<std::string> write_json_atomically(FileSystem& files, const std::filesystem::path& path,
                                                 std::string_view bytes, std::string_view label);

}  // namespace tallora::service
