#include "shell/access.hpp"

#include "context/content_security_policy.hpp"

namespace tallora::shell {

std::optional<std::string> refusal(const context::PermissionTable& permissions, const Caller& caller,
                                   std::string_view command) {
  if (caller.origin == context::APP_ORIGIN && permissions.allows(caller.window, command)) return std::nullopt;
  std::string text = "Command ";
  text.append(command).append(" not allowed by ACL");
  return text;
}

}  // namespace tallora::shell
