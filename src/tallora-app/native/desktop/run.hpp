// Window mode: the product's wiring of the desktop around the application context, the
// embedded files, the saved preferences and the shell's command layer.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "desktop/startup_marks.hpp"

namespace tallora::desktop {

struct RunOptions {
  /// Test builds only: lets WebKitWebDriver drive the windows, the session naming the
  /// application `automation_name`.
  bool automation = false;
  std::string automation_name;
  /// Test builds only: the launcher's first-choice folder in place of /usr/local/bin, so that
  /// a test running as root installs into its own home.
  std::optional<std::filesystem::path> launcher_system_folder;
  /// Benchmark builds only: told each moment of the start-up.
  StartupMarks marks;
};

/// Runs the windowed calculator until it quits, tears it down in order and answers the loop's
/// exit code. A second launch hands its arguments to the running instance and ends.
int run(int argc, char** argv, const RunOptions& options);

}  // namespace tallora::desktop
