// The file operations behind the saved-state files, behind one interface so that tests can
// put a fault where they want one.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tallora::service {

/// The largest saved file that is read or written; no real record comes near it.
inline constexpr std::size_t MAX_SAVED_FILE_BYTES = 64 * 1024 * 1024;

/// Why a saved file is refused before its bytes are read.
enum class SavedFileError {
  not_a_regular_file = 1,  ///< a device, a FIFO, a socket or a folder: reading could block or never end
  too_large,               ///< more than MAX_SAVED_FILE_BYTES
};
const std::error_category& saved_file_category();
std::error_code make_error_code(SavedFileError error);

class FileSystem {
public:
  virtual ~FileSystem() = default;

  /// Creates the folder and every missing ancestor (mode 0777 less the file-creation mask);
  /// an existing folder is fine, anything else in its place is an error.
  virtual std::error_code create_folders(const std::filesystem::path& folder) = 0;
  /// Whether the path's own metadata can be read (a final link is not followed).
  virtual bool has_metadata(const std::filesystem::path& path) = 0;
  /// The whole content of a regular file of at most MAX_SAVED_FILE_BYTES. The open never
  /// waits (a FIFO without a writer) and anything but a regular file is refused unread.
  virtual std::error_code read(const std::filesystem::path& path, std::string& bytes) = 0;
  /// Like `read`, for the file in the path's own place only: a link there is not followed and
  /// answers std::errc::too_many_symbolic_link_levels.
  virtual std::error_code read_entry(const std::filesystem::path& path, std::string& bytes) = 0;
  /// Creates the file afresh, removing a file or link of that name first (never writing
  /// through a link), and writes the bytes.
  virtual std::error_code write_new(const std::filesystem::path& path, std::string_view bytes) = 0;
  /// Creates the file and writes the bytes; anything of that name already there (a link
  /// included) is an error and stays as it is.
  virtual std::error_code create_new(const std::filesystem::path& path, std::string_view bytes) = 0;
  /// Writes the bytes into the file, created or truncated; a link in its place is an error.
  virtual std::error_code overwrite(const std::filesystem::path& path, std::string_view bytes) = 0;
  /// Forces a file's data to disk.
  virtual std::error_code sync_file(const std::filesystem::path& path) = 0;
  /// Forces a folder's entries (a rename into it) to disk.
  virtual std::error_code sync_folder(const std::filesystem::path& folder) = 0;
  /// Replaces `to` with `from` in one step.
  virtual std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  virtual std::error_code remove(const std::filesystem::path& path) = 0;
  /// The names of the entries in a folder, in no particular order.
  virtual std::error_code list(const std::filesystem::path& folder, std::vector<std::string>& names) = 0;
};

/// The operating system's files (POSIX calls).
class RealFileSystem : public FileSystem {
public:
  std::error_code create_folders(const std::filesystem::path& folder) override;
  bool has_metadata(const std::filesystem::path& path) override;
  std::error_code read(const std::filesystem::path& path, std::string& bytes) override;
  std::error_code read_entry(const std::filesystem::path& path, std::string& bytes) override;
  std::error_code write_new(const std::filesystem::path& path, std::string_view bytes) override;
  std::error_code create_new(const std::filesystem::path& path, std::string_view bytes) override;
  std::error_code overwrite(const std::filesystem::path& path, std::string_view bytes) override;
  std::error_code sync_file(const std::filesystem::path& path) override;
  std::error_code sync_folder(const std::filesystem::path& folder) override;
  std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  std::error_code remove(const std::filesystem::path& path) override;
  std::error_code list(const std::filesystem::path& folder, std::vector<std::string>& names) override;
};

/// The process's one real file system.
FileSystem& real_file_system();

}  // namespace tallora::service

template <>
struct std::is_error_code_enum<tallora::service::SavedFileError> : std::true_type {};
