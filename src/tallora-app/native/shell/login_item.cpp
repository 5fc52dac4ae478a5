#include "shell/login_item.hpp"

#include <system_error>

#include "identity.hpp"
#include "service/atomic_write.hpp"

namespace tallora::shell {

namespace detail {

std::optional<std::string> exec_argument(std::string_view argument) {
  std::string quoted = "\"";
  for (const char c : argument) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      return std::nullopt;
    }
    switch (c) {
      // Exec quoting puts a backslash before " ` $ and \; the Exec value is also a string
      // value, whose escaping doubles every backslash.
      case '"':
      case '`':
      case '$':
        quoted += "\\\\";
        quoted += c;
        break;
      case '\\': quoted += "\\\\\\\\"; break;
      case '%': quoted += "%%"; break;
      default: quoted += c;
    }
  }
  quoted += '"';
  return quoted;
}

}  // namespace detail

namespace {

constexpr const char* no_home = "Tallora could not find the home folder.";

}  // namespace

LoginItem::LoginItem(std::filesystem::path home, std::filesystem::path program) : program_(std::move(program)) {
  // Without an absolute home folder there is no place for the entry.
  if (home.is_absolute()) {
    entry_ = std::move(home) / ".config" / "autostart" / (std::string(APP_IDENTIFIER) + ".desktop");
  }
}

std::optional<std::string> LoginItem::configure(std::vector<std::string> launch_arguments) {
  arguments_ = std::move(launch_arguments);
  return std::nullopt;
}

std::optional<std::string> LoginItem::entry_text() const {
  auto exec = detail::exec_argument(program_.string());
  if (!exec) {
    return std::nullopt;
  }
  for (const auto& argument : arguments_) {
    auto quoted = detail::exec_argument(argument);
    if (!quoted) {
      return std::nullopt;
    }
    *exec += ' ';
    *exec += *quoted;
  }
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Version=1.0\n"
         "Name=Tallora\n"
         "Comment=Start Tallora in the tray\n"
         "Exec=" +
         *exec +
         "\n"
         "Terminal=false\n"
         "StartupNotify=false\n";
}

std::optional<std::string> LoginItem::enable() {
  if (entry_.empty()) {
    return no_home;
  }
  const auto text = entry_text();
  if (!text) {
    return "the program path cannot be written in a login entry";
  }
  std::error_code error;
  std::filesystem::create_directories(entry_.parent_path(), error);
  if (error) {
    return error.message();
  }
  // Written beside and renamed into place: a link in the entry's place, or in its temporary
  // sibling's, is replaced and never written through.
  if (auto failure = service::replace_file(service::real_file_system(), entry_, *text)) {
    return failure->error.message();
  }
  return std::nullopt;
}

std::optional<std::string> LoginItem::disable() {
  if (entry_.empty()) {
    return no_home;
  }
  std::error_code error;
  std::filesystem::remove(entry_, error);  // a missing entry is not an error
  if (error) {
    return error.message();
  }
  return std::nullopt;
}

std::variant<bool, std::string> LoginItem::is_enabled() const {
  if (entry_.empty()) {
    return std::string(no_home);
  }
  std::error_code error;
  const bool present = std::filesystem::exists(std::filesystem::symlink_status(entry_, error));
  if (error && error != std::errc::no_such_file_or_directory) {
    return error.message();
  }
  return present;
}

}  // namespace tallora::shell
