// Which addresses the application hands to the browser.
#pragma once

#include <string_view>

namespace tallora::shell {

/// True for an https address on one of the allowed link hosts, without user information or a
/// port of its own (":443" is the default and counts as none). Any address that a browser's
/// lenient parser and a strict parser could read differently is refused outright: white space or
/// control characters anywhere, a backslash, an "@" in the authority, anything but exactly "//"
/// after the scheme, a host that is not plain ASCII, bytes that are not UTF-8.
bool is_allowed_link(std::string_view url);

}  // namespace tallora::shell
