// The Content-Security-Policy header of a page: the application's policy with one hash
// source per script file added to its script-src directive.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tallora::shell {

/// `policy` with the `sources` appended, each after a blank, to its script-src directive
/// (a script-src directive is added when there is none).
std::string page_policy(std::string_view policy, std::span<const std::string_view> sources);

}  // namespace tallora::shell
