// Window mode: the desktop layer is a module loaded only then, so command-line starts load no GUI library.
#pragma once

namespace tallora::cli {

/// File name of the desktop module, looked for in the folder of the running executable.
inline constexpr const char* DESKTOP_MODULE = "libtallora-desktop.so";
/// The module's entry, `extern "C" int tallora_desktop_main(int argc, char** argv)`; it answers the
/// exit status (or ends the process itself).
inline constexpr const char* DESKTOP_ENTRY = "tallora_desktop_main";

/// Loads the desktop module and runs its entry with the process arguments; answers the exit status.
/// Without the module: "tallora: this build has no window mode" on standard error and status 1.
int start_window_mode(int argc, char** argv);

}  // namespace tallora::cli
