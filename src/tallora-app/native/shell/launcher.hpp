// The terminal command `tallora`: a three-line shell script that runs this program, installed and removed on request.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

namespace tallora::shell {

/// Where the launcher may go and what it runs. `of_process` reads HOME, PATH and the running executable
/// afresh; tests give their own folders.
struct LauncherPlaces {
  /// First choice, used when a probe file can be created in it.
  std::filesystem::path system_folder = "/usr/local/bin";
  /// The home folder; the second choice is its ".local/bin". Nothing when HOME is unset, empty or relative.
  std::optional<std::filesystem::path> home;
  /// The command search path (PATH), or nothing when unset.
  std::optional<std::string> search_path;
  /// The program the launcher runs, or nothing when it is unknown.
  std::optional<std::filesystem::path> program;

  static LauncherPlaces of_process();
};

/// The answer of the launcher commands; JSON keys supported, installed, path, onPath, hint in this order.
struct LauncherStatus {
  /// A launcher folder could be chosen.
  bool supported = false;
  /// A file that counts as this program's launcher is at `path`.
  bool installed = false;
  /// Full path of the launcher file; empty when not supported.
  std::string path;
  /// The launcher's folder is an entry of the search path.
  bool on_path = false;
  /// Advice to extend PATH; only when installed and not on the search path.
  std::optional<std::string> hint;

  friend bool operator==(const LauncherStatus&, const LauncherStatus&) = default;
};

/// A failed install or uninstall: one sentence for the user.
struct LauncherError {
  std::string message;
};

using LauncherResult = std::variant<LauncherStatus, LauncherError>;

/// File name of the launcher and the probe file, and the marker on the launcher's second line.
inline constexpr const char* LAUNCHER_NAME = "tallora";
inline constexpr const char* PROBE_NAME = ".tallora-write-test";
inline constexpr const char* LAUNCHER_MARKER = "Installed by Tallora.";
/// Largest file examined for the marker.
inline constexpr std::uintmax_t LAUNCHER_MAX_BYTES = 4096;

/// {"supported", "installed", "path", "onPath", "hint"} in this order; hint is null when absent.
nlohmann::ordered_json launcher_status_json(const LauncherStatus& status);

namespace launcher {

/// The launcher script for `program`.
std::string launcher_script(const std::string& program);

/// The system folder when a probe file can be created in it, else HOME/.local/bin, else nothing.
std::optional<std::filesystem::path> install_dir(const LauncherPlaces& places = LauncherPlaces::of_process());

/// True only for a regular file (not a link) of at most 4096 bytes of UTF-8 text whose second line holds the
/// marker, or that is exactly the batch form `@echo off` CR LF `"path" %*` CR LF.
bool is_own_launcher(const std::filesystem::path& path);

/// Where the launcher goes, whether it is there and whether its folder is on the search path. Never fails.
LauncherStatus status(const LauncherPlaces& places = LauncherPlaces::of_process());

/// Writes the launcher (never over a file that is not ours) and answers the status afterwards.
LauncherResult install(const LauncherPlaces& places = LauncherPlaces::of_process());

/// Removes the launcher when it is ours (anything else is left alone) and answers the status afterwards.
LauncherResult uninstall(const LauncherPlaces& places = LauncherPlaces::of_process());

}  // namespace launcher

}  // namespace tallora::shell
