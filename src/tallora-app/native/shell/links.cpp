#include "shell/links.hpp"

#include <algorithm>
#include <string>

#include "context/allowed_link_hosts.hpp"
#include "tallora-core/utf8.hpp"

namespace tallora::shell {

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Browsers drop tabs and line breaks inside an address, trim spaces and controls at its ends
// and read "\" as "/"; a strict parser does none of that.
bool has_ambiguous_byte(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7f || c == '\\';
  });
}

// A port the parser would drop: none written, or the https default.
bool is_default_port(std::string_view port) {
  if (!std::all_of(port.begin(), port.end(), is_ascii_digit)) return false;
  const auto significant = port.find_first_not_of('0');
  if (significant == std::string_view::npos) return port.empty();  // "0" is a port of its own
  return port.substr(significant) == "443";
}

}  // namespace

bool is_allowed_link(std::string_view url) {
  if (has_ambiguous_byte(url) || !is_valid_utf8(url)) return false;

  const auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme(url.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), ascii_lower);
  if (scheme != "https") return false;

  std::string_view rest = url.substr(colon + 1);
  if (!rest.starts_with("//")) return false;
  rest.remove_prefix(2);
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));

  if (authority.find('@') != std::string_view::npos) return false;
  if (std::any_of(authority.begin(), authority.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    return false;
  }

  std::string_view host = authority;
  if (const auto port_colon = authority.rfind(':'); port_colon != std::string_view::npos) {
    if (!is_default_port(authority.substr(port_colon + 1))) return false;
    host = authority.substr(0, port_colon);
  }
  std::string normalised(host);
  std::transform(normalised.begin(), normalised.end(), normalised.begin(), ascii_lower);
  return std::find(context::ALLOWED_LINK_HOSTS.begin(), context::ALLOWED_LINK_HOSTS.end(), normalised) !=
         context::ALLOWED_LINK_HOSTS.end();
}

}  // namespace tallora::shell
