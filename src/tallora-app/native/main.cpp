// The program's entry: a one-shot command-line calculator, or the windowed calculator when no expression is given.
#include <csignal>
#include <string_view>
#include <vector>

#include "cli/output.hpp"
#include "cli/reply.hpp"
#include "cli/window_mode.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const auto reply = tallora::cli::reply(args);
  if (!reply) return tallora::cli::start_window_mode(argc, argv);
  // A reader that went away is reported as a failed write, not a death by signal.
  std::signal(SIGPIPE, SIG_IGN);
  return tallora::cli::deliver(*reply);
}
