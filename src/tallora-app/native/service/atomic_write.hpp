// Writing a file of ours: the new content goes into a sibling created afresh beside it, is forced
// to disk and renamed into place, so the file holds its old or its new content and nothing is
// ever written through a link. The saved JSON files also keep a backup, and keep bytes that a
// load could not use before replacing them.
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

/// Why `replace_file` failed.
struct ReplaceFailure {
  enum class Step {
    write,     ///< the temporary sibling could not be written and forced to disk
    finalize,  ///< it could be neither renamed nor copied into place
  };
  Step step;
  std::error_code error;
};

/// Makes `bytes` the content of `path` through the sibling `path` + ".tmp": created afresh (a
/// file or link of that name is removed first, never written through), forced to disk and
/// renamed onto `path`, replacing a link there rather than its target. When the rename fails,
/// the content is copied into `path` instead. A failure removes the temporary sibling where it
/// can and leaves `path` as it was, unless the copy failed part way.
std::optional<ReplaceFailure> replace_file(FileSystem& files, const std::filesystem::path& path,
                                           std::string_view bytes);

/// Whether the bytes found in a saved file's place hold a record that a load could use.
using UsableRecord = bool (*)(std::string_view bytes);

/// Writes `bytes` as the new content of `path`; `label` ("settings" or "workspace") names the
/// file in messages. The old content becomes the "json.bak" sibling (a link in the file's place
/// is not copied), and when it is not `usable` it is first kept under a name of its own
/// (service/unreadable_copies.hpp). Nothing on success, else the message of the step that
/// failed. A crash at any moment leaves the file and its backup each with their old or their
/// new content, never a mix.
std::optional<std::string> write_json_atomically(FileSystem& files, const std::filesystem::path& path,
                                                 std::string_view bytes, std::string_view label, UsableRecord usable);

}  // namespace tallora::service
