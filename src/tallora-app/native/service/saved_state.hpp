// The preferences and workspace files in the application data folder, and the two operations
// on preferences that the shell's own code uses.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "service/data_folder.hpp"
#include "service/file_system.hpp"
#include "service/stored_preferences.hpp"

namespace tallora::service {

/// What the saved-state operations need of the application: its data folder and the files.
class SavedState {
public:
  explicit SavedState(ResolvedPath data_folder, FileSystem& files = real_file_system())
      : data_folder_(std::move(data_folder)), files_(&files) {}

  /// "preferences.json" in the data folder, or "Tallora could not find its settings folder: {}".
  ResolvedPath preferences_path() const;
  /// "workspace.json" in the data folder, or "Tallora could not find its workspace folder: {}".
  ResolvedPath workspace_path() const;

  FileSystem& files() const noexcept { return *files_; }

private:
  ResolvedPath data_folder_;
  FileSystem* files_;
};

/// The stored preferences when the file holds a valid record of version 7; nothing on any
/// failure (callers then take `StoredPreferences::defaults()`). Never reads the backup.
std::optional<StoredPreferences> load_stored_preferences(const SavedState& state);

/// Whether the bytes of a file hold a record that a load could use: UTF-8 JSON, an object of
/// the current version that decodes and passes validation. What a save finds in a file's place
/// and is not usable is kept before the file is replaced.
bool is_usable_preferences_file(std::string_view bytes);
bool is_usable_workspace_file(std::string_view bytes);

/// Validates the record and writes "preferences.json" with its backup; nothing on success,
/// else the message. Sends no event.
std::optional<std::string> save_stored_preferences(const SavedState& state, const StoredPreferences& preferences);

/// The text of a file read as UTF-8, or the error that stopped the read (a missing file
/// gives std::errc::no_such_file_or_directory).
struct TextRead {
  std::string text;
  std::error_code error;
  /// The error's text; "stream did not contain valid UTF-8" for bytes that are not UTF-8.
  std::string error_text;
};
TextRead read_utf8_file(FileSystem& files, const std::filesystem::path& path);

}  // namespace tallora::service
