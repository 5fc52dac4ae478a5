#include "cli/mode.hpp"

namespace tallora::cli {

namespace {

// Login launches pass "--minimized"; macOS may add a process serial number "-psn_...".
bool is_launch_argument(std::string_view arg) noexcept { return arg == "--minimized" || arg.starts_with("-psn_"); }

}  // namespace

Mode choose_mode(std::span<const std::string_view> args) noexcept {
  std::size_t at = 0;
  while (at < args.size() && is_launch_argument(args[at])) ++at;
  if (at == args.size()) return {Mode::Kind::Window, {}};

  const std::string_view arg = args[at];
  if (arg == "-h" || arg == "--help") return {Mode::Kind::Usage, {}};
  if (arg == "-V" || arg == "--version") return {Mode::Kind::Version, {}};
  if (arg == "-e" || arg == "--eval") {
    if (at + 1 == args.size()) return {Mode::Kind::Usage, {}};
    return {Mode::Kind::Evaluate, args[at + 1]};
  }
  if (arg.starts_with('-')) return {Mode::Kind::Usage, {}};
  return {Mode::Kind::Evaluate, arg};
}

}  // namespace tallora::cli
