// What a command-line start of the program writes and the status it ends with, decided without a process.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tallora::cli {

/// The texts for standard output and standard error, and the exit status.
struct Reply {
  std::string out;
  std::string err;
  int status = 0;
};

/// The reply to the process arguments (program path excluded), or nothing in window mode.
/// Arguments that are not UTF-8 text are refused with status 1.
std::optional<Reply> reply(std::span<const std::string_view> args);

}  // namespace tallora::cli
