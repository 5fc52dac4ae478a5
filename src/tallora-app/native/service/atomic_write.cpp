#include "service/atomic_write.hpp"

#include <functional>
#include <map>
#include <memory>

#include "service/unreadable_copies.hpp"

namespace tallora::service {
namespace {

// What this process knows of one saved file: its writers take turns, and the bytes it last put
// in place (always a usable record) are known by their size and hash, so that finding them
// there again costs no check of the record.
struct FileSlot {
  std::recursive_mutex writers;
  std::optional<std::pair<std::size_t, std::size_t>> last_written;

  static std::pair<std::size_t, std::size_t> digest(std::string_view bytes) {
    return {bytes.size(), std::hash<std::string_view>{}(bytes)};
  }
};

FileSlot& slot_for(const std::filesystem::path& path) {
  static std::mutex registry_mutex;
  static std::map<std::string, std::unique_ptr<FileSlot>> registry;
  const std::lock_guard<std::mutex> guard(registry_mutex);
  auto& slot = registry[path.lexically_normal().string()];
  if (!slot) slot = std::make_unique<FileSlot>();
  return *slot;
}

std::string message(std::string_view head, std::string_view label, std::string_view tail,
                    const std::error_code* cause = nullptr) {
  std::string text = "Tallora ";
  text.append(head).append(label).append(tail);
  if (cause != nullptr) text.append(": ").append(cause->message());
  return text;
}

}  // namespace

std::filesystem::path sibling_with_extension(const std::filesystem::path& path, std::string_view extension) {
  std::filesystem::path sibling = path;
  sibling.replace_extension(extension);
  return sibling;
}

FileWriterLock::FileWriterLock(const std::filesystem::path& path) : lock_(slot_for(path).writers) {}

std::optional<ReplaceFailure> replace_file(FileSystem& files, const std::filesystem::path& path,
                                           std::string_view bytes) {
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  std::error_code error = files.write_new(temporary, bytes);
  // The data must be on disk before the rename makes it the file's content.
  if (!error) error = files.sync_file(temporary);
  if (error) {
    // A partial file would only hold the space the next save needs (a full disk, say).
    (void)files.remove(temporary);
    return ReplaceFailure{ReplaceFailure::Step::write, error};
  }
  if (!files.rename(temporary, path)) return std::nullopt;

  // The rename's own error is not reported: moving the content by copying replaces it.
  std::string content;
  error = files.read_entry(temporary, content);
  if (!error) error = files.overwrite(path, content);
  if (!error) error = files.sync_file(path);
  if (!error) error = files.remove(temporary);
  if (error) {
    (void)files.remove(temporary);
    return ReplaceFailure{ReplaceFailure::Step::finalize, error};
  }
  return std::nullopt;
}

std::optional<std::string> write_json_atomically(FileSystem& files, const std::filesystem::path& path,
                                                 std::string_view bytes, std::string_view label, UsableRecord usable) {
  const std::filesystem::path folder = path.parent_path();
  if (folder.empty()) return message("", label, " path is invalid.");
  FileSlot& slot = slot_for(path);
  const std::lock_guard<std::recursive_mutex> lock(slot.writers);

  // What could not be read back is not written.
  if (bytes.size() > MAX_SAVED_FILE_BYTES) {
    const std::error_code too_large = SavedFileError::too_large;
    return message("could not save its ", label, "", &too_large);
  }

  if (auto error = files.create_folders(folder)) return message("could not create its ", label, " folder", &error);

  if (files.has_metadata(path)) {
    std::string previous;
    std::error_code error = files.read_entry(path, previous);
    // A link in the file's place is none of ours: the rename replaces the link, and what it
    // points to is neither copied nor touched.
    if (error != std::errc::too_many_symbolic_link_levels) {
      if (!error && !previous.empty() && slot.last_written != FileSlot::digest(previous) && !usable(previous)) {
        error = keep_unreadable_copy(files, path, previous);
      }
      if (!error) {
        // The old backup stays until its replacement is whole.
        if (auto failure = replace_file(files, sibling_with_extension(path, "json.bak"), previous)) {
          error = failure->error;
        }
      }
      if (error) return message("could not back up its ", label, "", &error);
    }
  }

  if (auto failure = replace_file(files, path, bytes)) {
    const bool written = failure->step == ReplaceFailure::Step::finalize;
    return message(written ? "could not finalize its " : "could not save its ", label, "", &failure->error);
  }
  slot.last_written = FileSlot::digest(bytes);
  // Make the new directory entries durable; a folder that cannot be synced is no failure of the write.
  (void)files.sync_folder(folder);
  return std::nullopt;
}

}  // namespace tallora::service
