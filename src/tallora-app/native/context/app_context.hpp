// The application's fixed description: identity, windows, page policy, files, icon, grants.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "context/embedded_assets.hpp"
#include "context/permissions.hpp"
#include "context/window_spec.hpp"

namespace tallora::context {

/// The embedded web files, served by the shell's page server.
using EmbeddedFiles = std::span<const EmbeddedAsset>;

/// A parsed semantic version.
struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;
  std::string build;

  friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

/// "MAJOR.MINOR.PATCH[-PRE][+BUILD]" with numbers without leading zeros; none when malformed.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

/// The record behind the shell's application-version command.
struct PackageRecord {
  std::string name;
  SemanticVersion version;
  std::string package_name;
  std::vector<std::string> authors;
  std::string description;
};

/// Build-time only: the development server and the front end's output folder.
struct BuildSettings {
  std::string dev_url;
  std::string frontend_dist;
};

/// A straight-alpha 8-bit RGBA image, rows top to bottom.
struct WindowIcon {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::span<const std::uint8_t> rgba;
};

/// Built once by `build_app_context`, then only read (from any thread, without locks).
struct AppContext {
  std::string product_name;
  std::string version;
  /// Also names the application data folder.
  std::string identifier;
  std::span<const WindowSpec> windows;
  std::string_view content_security_policy;
  BuildSettings build;
  PackageRecord package;
  EmbeddedFiles embedded_files;
  /// The tray makes its icon from this; the set-up fails with "no window icon" without it.
  std::optional<WindowIcon> default_window_icon;
  PermissionTable permissions;

  /// The window-table row with exactly this label, or null.
  const WindowSpec* window(std::string_view label) const;
};

/// Builds the context around the caller's embedded file table (`embedded_assets()` in the
/// program, none in tests) and the grants of the shell's command table. Called once per process.
AppContext build_app_context(EmbeddedFiles embedded_files, PermissionTable permissions);

}  // namespace tallora::context
