#include "shell/launcher.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "service/program_path.hpp"
#include "tallora-core/utf8.hpp"

namespace tallora::shell {

namespace fs = std::filesystem;

namespace {

std::string text_of(const fs::path& path) { return utf8_lossy(path.native()); }

std::string os_error_text(int error) { return std::strerror(error); }

// Closes a file descriptor when it goes out of scope.
class Fd {
public:
  explicit Fd(int fd) noexcept : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const noexcept { return fd_; }
  /// Closes now; answers 0 or the errno of a failed close.
  int close() noexcept {
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

private:
  int fd_;
};

// Whether a file can be created in `folder`. The probe is created exclusively, so an existing file of that
// name (or a link planted there) is neither followed nor deleted.
bool accepts_new_files(const fs::path& folder) {
  const fs::path probe = folder / PROBE_NAME;
  const int fd = ::open(probe.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) {
    ::close(fd);
    (void)::unlink(probe.c_str());
    return true;
  }
  if (errno == EEXIST) return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
  return false;
}

// Path components without empty and "." parts, so "/usr/local/bin/" equals "/usr/local/bin".
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> parts;
  if (path.starts_with('/')) parts.emplace_back("/");
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(at, end - at);
    if (!part.empty() && !(part == "." && !parts.empty())) parts.push_back(part);
    at = end + 1;
  }
  return parts;
}

bool is_on_search_path(const std::optional<std::string>& search_path, const fs::path& folder) {
  if (!search_path) return false;
  const auto wanted = components(folder.native());
  std::string_view rest = *search_path;
  while (true) {
    const std::size_t colon = rest.find(':');
    const std::string_view entry = rest.substr(0, colon);
    if (!entry.empty() && components(entry) == wanted) return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

bool is_batch_form(std::string_view content) {
  constexpr std::string_view head = "@echo off\r\n\"";
  constexpr std::string_view tail = "\" %*\r\n";
  if (content.size() < head.size() + tail.size() || !content.starts_with(head) || !content.ends_with(tail)) {
    return false;
  }
  const std::string_view quoted = content.substr(head.size(), content.size() - head.size() - tail.size());
  return quoted.find_first_of("\"\r\n") == std::string_view::npos;
}

bool second_line_has_marker(std::string_view content) {
  const std::size_t first_end = content.find('\n');
  if (first_end == std::string_view::npos) return false;
  std::string_view line = content.substr(first_end + 1);
  line = line.substr(0, line.find('\n'));
  return line.find(LAUNCHER_MARKER) != std::string_view::npos;
}

std::string escape_single_quotes(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out;
}

// What is at a launcher path, judged on the file actually opened (a link is never followed).
struct Examined {
  bool exists = false;
  bool ours = false;
  // The identity of the file judged, to act on the path only while it still names that file.
  dev_t device = 0;
  ino_t inode = 0;
};

Examined examine(const fs::path& path) {
  Examined found;
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return found;
  found.exists = true;
  if (!S_ISREG(info.st_mode) || static_cast<std::uintmax_t>(info.st_size) > LAUNCHER_MAX_BYTES) return found;
  // O_NONBLOCK: should the file be swapped for a FIFO meanwhile, the open must not wait for a writer.
  Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return found;
  found.device = info.st_dev;
  found.inode = info.st_ino;

  // One byte more than the limit tells a file that grew since it was measured.
  std::string content(LAUNCHER_MAX_BYTES + 1, '\0');
  std::size_t size = 0;
  while (size < content.size()) {
    const ssize_t n = ::read(fd.get(), content.data() + size, content.size() - size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return found;
    }
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
  }
  if (size > LAUNCHER_MAX_BYTES) return found;
  content.resize(size);
  found.ours = is_valid_utf8(content) && (second_line_has_marker(content) || is_batch_form(content));
  return found;
}

// Whether the path still names the file that was judged. Between this check and the rename or
// unlink that follows, another process could still swap the file: POSIX has no call that acts on
// a path only if it names a given file, so the window is kept to these two calls.
bool still_names(const fs::path& path, const Examined& judged) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && info.st_dev == judged.device && info.st_ino == judged.inode;
}

// A new file beside `launcher` with the script, executable; never written through an existing
// file. Its name is unique, unlike the fixed temporary siblings in the data folder
// (service/atomic_write.hpp), because the folder may be shared and hold files of others. Answers its path, or the failure's message (and removes what it made).
std::variant<fs::path, std::string> write_beside(const fs::path& launcher, std::string_view script) {
  std::string name = (launcher.parent_path() / ".tallora-launcher-XXXXXX").string();
  Fd fd(::mkostemp(name.data(), O_CLOEXEC));
  if (fd.get() < 0) return "Tallora could not write " + text_of(launcher) + ": " + os_error_text(errno);
  const fs::path made(name);
  std::string failure;
  while (!script.empty() && failure.empty()) {
    const ssize_t n = ::write(fd.get(), script.data(), script.size());
    if (n < 0) {
      if (errno != EINTR) failure = "Tallora could not write " + text_of(launcher) + ": " + os_error_text(errno);
      continue;
    }
    script.remove_prefix(static_cast<std::size_t>(n));
  }
  struct stat info {};
  if (failure.empty() && ::fstat(fd.get(), &info) != 0) {
    failure = "Tallora could not read " + text_of(launcher) + ": " + os_error_text(errno);
  }
  if (failure.empty() && ::fchmod(fd.get(), 0755) != 0) {
    failure = "Tallora could not make " + text_of(launcher) + " executable: " + os_error_text(errno);
  }
  // On disk before the rename makes it the launcher, as every file of ours.
  if (failure.empty() && ::fsync(fd.get()) != 0) {
    failure = "Tallora could not write " + text_of(launcher) + ": " + os_error_text(errno);
  }
  if (failure.empty()) {
    if (const int error = fd.close(); error != 0) {
      failure = "Tallora could not write " + text_of(launcher) + ": " + os_error_text(error);
    }
  }
  if (!failure.empty()) {
    (void)::unlink(made.c_str());
    return failure;
  }
  return made;
}

// Puts `made` at `launcher` when nothing is there: never over a file that appeared meanwhile.
int place_new(const fs::path& made, const fs::path& launcher) {
  if (::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, launcher.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: a second name fails as well when the path is taken.
  if (::link(made.c_str(), launcher.c_str()) != 0) return errno;
  (void)::unlink(made.c_str());
  return 0;
}

}  // namespace

LauncherPlaces LauncherPlaces::of_process() {
  LauncherPlaces places;
  // An empty or relative HOME would put the launcher below the current folder.
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') places.home = fs::path(home);
  if (const char* path = std::getenv("PATH"); path != nullptr) places.search_path = std::string(path);
  places.program = service::own_program_path();
  return places;
}

nlohmann::ordered_json launcher_status_json(const LauncherStatus& status) {
  nlohmann::ordered_json json;
  json["supported"] = status.supported;
  json["installed"] = status.installed;
  json["path"] = status.path;
  json["onPath"] = status.on_path;
  json["hint"] = status.hint ? nlohmann::ordered_json(*status.hint) : nlohmann::ordered_json(nullptr);
  return json;
}

namespace launcher {

std::string launcher_script(const std::string& program) {
  return std::string("#!/bin/sh\n# ") + LAUNCHER_MARKER + " Remove with the same switch that made it.\nexec '" +
         escape_single_quotes(program) + "' \"$@\"\n";
}

std::optional<fs::path> install_dir(const LauncherPlaces& places) {
  std::error_code error;
  if (fs::is_directory(places.system_folder, error) && accepts_new_files(places.system_folder)) {
    return places.system_folder;
  }
  if (places.home) return *places.home / ".local" / "bin";
  return std::nullopt;
}

bool is_own_launcher(const fs::path& path) { return examine(path).ours; }

LauncherStatus status(const LauncherPlaces& places) {
  const auto folder = install_dir(places);
  if (!folder) return {};
  const fs::path launcher = *folder / LAUNCHER_NAME;
  LauncherStatus answer;
  answer.supported = true;
  answer.installed = is_own_launcher(launcher);
  answer.path = text_of(launcher);
  answer.on_path = is_on_search_path(places.search_path, *folder);
  if (answer.installed && !answer.on_path) {
    answer.hint =
        "Add this to your shell profile (e.g. ~/.zshrc or ~/.bashrc):  export PATH=\"" + text_of(*folder) + ":$PATH\"";
  }
  return answer;
}

LauncherResult install(const LauncherPlaces& places) {
  // A path that is not UTF-8 cannot be written into the script faithfully.
  if (!places.program || !is_valid_utf8(places.program->native())) {
    return LauncherError{"Tallora could not find its own program file."};
  }
  const auto folder = install_dir(places);
  if (!folder) return LauncherError{"Tallora could not find a place to install the command."};

  std::error_code error;
  fs::create_directories(*folder, error);
  if (error) return LauncherError{"Tallora could not create " + text_of(*folder) + ": " + error.message()};

  const fs::path launcher = *folder / LAUNCHER_NAME;
  const std::string foreign = text_of(launcher) +
                              " already exists and was not installed by Tallora, so Tallora left it in place. Remove "
                              "or rename it, then try again.";
  const Examined before = examine(launcher);
  if (before.exists && !before.ours) return LauncherError{foreign};

  // The new launcher is written beside and renamed into place: an existing file is replaced
  // whole or not at all, and never written through.
  auto made = write_beside(launcher, launcher_script(places.program->native()));
  if (const auto* failure = std::get_if<std::string>(&made)) return LauncherError{*failure};
  const fs::path& written = std::get<fs::path>(made);
  int failure = 0;
  if (!before.exists) {
    failure = place_new(written, launcher);
  } else if (!still_names(launcher, before)) {
    failure = EEXIST;  // swapped since it was judged: leave whatever is there now
  } else if (::rename(written.c_str(), launcher.c_str()) != 0) {
    failure = errno;
  }
  if (failure != 0) {
    (void)::unlink(written.c_str());
    if (failure == EEXIST) return LauncherError{foreign};
    return LauncherError{"Tallora could not write " + text_of(launcher) + ": " + os_error_text(failure)};
  }
  return status(places);
}

LauncherResult uninstall(const LauncherPlaces& places) {
  const auto folder = install_dir(places);
  if (!folder) return LauncherError{"Tallora could not find the installed command."};
  const fs::path launcher = *folder / LAUNCHER_NAME;
  const Examined found = examine(launcher);
  if (found.ours && still_names(launcher, found) && ::unlink(launcher.c_str()) != 0) {
    return LauncherError{"Tallora could not remove " + text_of(launcher) + ": " + os_error_text(errno)};
  }
  return status(places);
}

}  // namespace launcher

}  // namespace tallora::shell
