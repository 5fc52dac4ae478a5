// The permission check every command from a page passes before anything runs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "context/permissions.hpp"

namespace tallora::shell {

/// The page behind a command: its window's label and the origin of the page it shows.
struct Caller {
  std::string window;
  std::string origin;
};

/// None when the caller may call the command: a page of the application's own origin in a
/// window that the table grants the name to. Otherwise "Command {name} not allowed by ACL".
std::optional<std::string> refusal(const context::PermissionTable& permissions, const Caller& caller,
                                   std::string_view command);

}  // namespace tallora::shell
