#include "context/app_context.hpp"

#include <charconv>

#include "context/content_security_policy.hpp"
#include "context/default_window_icon.hpp"
#include "identity.hpp"
#include "tallora-core/invariant.hpp"

namespace tallora::context {

namespace {

// Digits without a leading zero (except "0" itself), as a semantic version's numbers are written.
std::optional<std::uint64_t> version_number(std::string_view text) {
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool is_identifier_list(std::string_view text) {
  if (text.empty()) return false;
  std::size_t part = 0;
  for (char c : text) {
    if (c == '.') {
      if (part == 0) return false;
      part = 0;
      continue;
    }
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    if (!ok) return false;
    ++part;
  }
  return part != 0;
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
  SemanticVersion version;
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    version.build = std::string(text.substr(plus + 1));
    if (!is_identifier_list(version.build)) return std::nullopt;
    text = text.substr(0, plus);
  }
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    version.pre_release = std::string(text.substr(dash + 1));
    if (!is_identifier_list(version.pre_release)) return std::nullopt;
    text = text.substr(0, dash);
  }
  const auto first = text.find('.');
  const auto second = first == std::string_view::npos ? first : text.find('.', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto major = version_number(text.substr(0, first));
  const auto minor = version_number(text.substr(first + 1, second - first - 1));
  const auto patch = version_number(text.substr(second + 1));
  if (!major || !minor || !patch) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

const WindowSpec* AppContext::window(std::string_view label) const {
  for (const WindowSpec& row : windows) {
    if (row.label == label) return &row;
  }
  return nullptr;
}

AppContext build_app_context(EmbeddedFiles embedded_files, PermissionTable permissions) {
  const auto version = parse_semantic_version(APP_VERSION);
  if (!version) invariant_failure("the application version is not a semantic version");
  return AppContext{
      .product_name = "Tallora",
      .version = std::string(APP_VERSION),
      .identifier = std::string(APP_IDENTIFIER),
      .windows = WINDOW_TABLE,
      .content_security_policy = CONTENT_SECURITY_POLICY,
      .build = {.dev_url = "http://localhost:1420", .frontend_dist = "../ui/dist"},
      .package =
          {.name = "Tallora", .version = *version, .package_name = "tallora-app", .authors = {}, .description = {}},
      .embedded_files = embedded_files,
      .default_window_icon = WindowIcon{window_icon_side, window_icon_side, default_window_icon()},
      .permissions = permissions,
  };
}

}  // namespace tallora::context
