// The windowed application with WebDriver automation allowed, for the window tests only:
// WebKitWebDriver starts it and drives its pages. The product never allows automation.
#include "desktop/run.hpp"

// Its launcher folder does not exist, so the launcher goes to the test's own home even as root.
int main(int argc, char** argv) {
  tallora::desktop::RunOptions options;
  options.automation = true;
  options.automation_name = "tallora";
  options.launcher_system_folder = "/nonexistent/tallora-system-bin";
  return tallora::desktop::run(argc, argv, options);
}
