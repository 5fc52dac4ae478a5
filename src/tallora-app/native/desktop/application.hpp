// The windowed application over GtkApplication: one running instance, the desktop
// integration installed by the setup, and the main loop.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "desktop/gtk_windows.hpp"
#include "desktop/startup_marks.hpp"
#include "desktop/web_content.hpp"
#include "shell/desktop_app.hpp"
#include "shell/login_item.hpp"

namespace tallora::desktop {

/// What the product (or a test build) gives the desktop.
struct DesktopConfig {
  WindowTable windows;
  FileSource files;
  /// The Content-Security-Policy header of every page.
  std::string page_policy;
  std::optional<shell::IconImage> window_icon;
  /// The application data folder: the tray's icon file and the pages' storage live here.
  std::filesystem::path data_folder;
  /// The home folder (the login entry) and this program's path (its Exec line).
  std::filesystem::path home;
  std::filesystem::path program;
  /// Test builds only: lets WebKitWebDriver drive the windows, naming itself so.
  bool automation = false;
  std::string automation_name;
  /// Benchmark builds only: told each moment of the start-up.
  StartupMarks marks;
};

/// The pages' command handler, built once the desktop exists and destroyed before it.
class CommandLayer {
public:
  virtual ~CommandLayer() = default;
  /// Answers the call exactly once, now or later from another thread.
  virtual void handle(PageCall call, PageReply reply) = 0;
};

/// Builds the pages' command handler over the desktop logic.
using CommandWiring = std::function<std::unique_ptr<CommandLayer>(shell::DesktopApp& desktop)>;

/// Runs the application until its loop ends and answers the exit code. A second launch
/// hands its arguments to the running instance and answers at once. A setup failure ends
/// the process with "failed to run Tallora: {}".
int run_application(int argc, char** argv, DesktopConfig config, shell::PreferencesPort& preferences,
                    CommandWiring wiring);

/// Opens an address with the desktop's default handler; the failure's text, or none.
std::optional<std::string> open_with_default_handler(const std::string& uri);

}  // namespace tallora::desktop
