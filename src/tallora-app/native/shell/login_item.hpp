// Start at login: an XDG autostart entry that starts this program with fixed arguments.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "shell/desktop_app.hpp"

namespace tallora::shell {

/// The entry HOME/.config/autostart/com.tallora.app.desktop. Enable writes it, disable
/// removes it, is_enabled checks that it is there. Errors are the system's texts.
class LoginItem final : public AutostartHost {
public:
  LoginItem(std::filesystem::path home, std::filesystem::path program);

  std::optional<std::string> configure(std::vector<std::string> launch_arguments) override;
  std::optional<std::string> enable() override;
  std::optional<std::string> disable() override;
  /// Whether the entry exists, or the failure's text.
  std::variant<bool, std::string> is_enabled() const override;

  const std::filesystem::path& entry_path() const { return entry_; }
  /// The text of the entry as `enable` writes it; none when the program path cannot be
  /// written on an Exec line.
  std::optional<std::string> entry_text() const;

private:
  std::filesystem::path entry_;
  std::filesystem::path program_;
  std::vector<std::string> arguments_;
};

namespace detail {
/// One argument quoted for an Exec line of a desktop entry (quoting, then the escapes of
/// a string value); none for a text with a control character.
std::optional<std::string> exec_argument(std::string_view argument);
}  // namespace detail

}  // namespace tallora::shell
