#include "service/file_system.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace tallora::service {
namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

// Closes a descriptor on every path out.
class Descriptor {
public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  /// Closes now, reporting the error that a deferred write may surface only here.
  std::error_code close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? std::error_code{} : last_error();
  }

private:
  int fd_;
};

int open_retrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

std::error_code write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

std::error_code write_into(const std::filesystem::path& path, int flags, std::string_view bytes) {
  Descriptor fd(open_retrying(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | flags, 0666));
  if (!fd.valid()) return last_error();
  if (auto error = write_all(fd.get(), bytes)) return error;
  return fd.close();
}

std::error_code sync_path(const std::filesystem::path& path, int flags) {
  Descriptor fd(open_retrying(path.c_str(), O_RDONLY | flags));
  if (!fd.valid()) return last_error();
  if (::fsync(fd.get()) != 0) return last_error();
  return fd.close();
}

std::error_code read_whole(const std::filesystem::path& path, int flags, std::string& bytes) {
  bytes.clear();
  // Non-blocking, so that a FIFO without a writer cannot hold the open; the type is checked on
  // the file actually opened.
  Descriptor fd(open_retrying(path.c_str(), O_RDONLY | O_NONBLOCK | flags));
  if (!fd.valid()) return last_error();
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return last_error();
  if (S_ISDIR(info.st_mode)) return make_error_code(std::errc::is_a_directory);
  if (!S_ISREG(info.st_mode)) return SavedFileError::not_a_regular_file;
  if (static_cast<std::uintmax_t>(info.st_size) > MAX_SAVED_FILE_BYTES) return SavedFileError::too_large;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    if (count == 0) return {};
    // The file may grow while it is read.
    if (bytes.size() + static_cast<std::size_t>(count) > MAX_SAVED_FILE_BYTES) return SavedFileError::too_large;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
}

}  // namespace

std::error_code RealFileSystem::create_folders(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return error;
  // An existing file or a link to one in the folder's place is no folder.
  if (!std::filesystem::is_directory(folder, error)) return error ? error : make_error_code(std::errc::not_a_directory);
  return {};
}

bool RealFileSystem::has_metadata(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

std::error_code RealFileSystem::read(const std::filesystem::path& path, std::string& bytes) {
  return read_whole(path, 0, bytes);
}

std::error_code RealFileSystem::read_entry(const std::filesystem::path& path, std::string& bytes) {
  return read_whole(path, O_NOFOLLOW, bytes);
}

std::error_code RealFileSystem::write_new(const std::filesystem::path& path, std::string_view bytes) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return last_error();
  return write_into(path, O_EXCL, bytes);
}

std::error_code RealFileSystem::create_new(const std::filesystem::path& path, std::string_view bytes) {
  return write_into(path, O_EXCL, bytes);
}

std::error_code RealFileSystem::overwrite(const std::filesystem::path& path, std::string_view bytes) {
  return write_into(path, O_TRUNC, bytes);
}

std::error_code RealFileSystem::sync_file(const std::filesystem::path& path) { return sync_path(path, O_NOFOLLOW); }

std::error_code RealFileSystem::sync_folder(const std::filesystem::path& folder) {
  return sync_path(folder, O_DIRECTORY);
}

std::error_code RealFileSystem::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code{} : last_error();
}

std::error_code RealFileSystem::remove(const std::filesystem::path& path) {
  return ::unlink(path.c_str()) == 0 ? std::error_code{} : last_error();
}

std::error_code RealFileSystem::list(const std::filesystem::path& folder, std::vector<std::string>& names) {
  names.clear();
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  return error;
}

const std::error_category& saved_file_category() {
  class Category final : public std::error_category {
  public:
    const char* name() const noexcept override { return "saved file"; }
    std::string message(int value) const override {
      switch (static_cast<SavedFileError>(value)) {
        case SavedFileError::not_a_regular_file: return "not a regular file";
        case SavedFileError::too_large: return "larger than 64 MiB";
      }
      return "unreadable";
    }
  };
  static const Category category;
  return category;
}

std::error_code make_error_code(SavedFileError error) { return {static_cast<int>(error), saved_file_category()}; }

FileSystem& real_file_system() {
  static RealFileSystem files;
  return files;
}

}  // namespace tallora::service
