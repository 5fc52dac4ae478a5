// How a start of the program is read from its arguments: window, usage, version or evaluation.
#pragma once

#include <span>
#include <string_view>

#include "identity.hpp"

namespace tallora::cli {

/// The usage text, without a final line feed.
inline constexpr std::string_view USAGE_TEXT =
    "Tallora " TALLORA_VERSION
    " \u2014 a local-first calculator.\n"
    "\n"
    "USAGE:\n"
    "    tallora                     Open the calculator window\n"
    "    tallora <expression>        Evaluate and print the result\n"
    "    tallora -e <expression>     The same, when the expression looks like a flag\n"
    "\n"
    "OPTIONS:\n"
    "    -h, --help                  Print this help\n"
    "    -V, --version               Print the version\n"
    "\n"
    "EXAMPLES:\n"
    "    tallora '2 + 2'\n"
    "    tallora 'sqrt(2) * 1e3'\n"
    "    tallora -e '-5 + 3'\n"
    "\n"
    "Nothing you calculate leaves this device.";

/// The version line, without a final line feed.
inline constexpr std::string_view VERSION_TEXT = "tallora " TALLORA_VERSION;

struct Mode {
  enum class Kind { Window, Usage, Version, Evaluate };
  Kind kind;
  /// The expression of an evaluation, untrimmed; empty for the other kinds.
  std::string_view expression;
};

/// Chooses the mode from the process arguments (program path excluded). The expression
/// views one of `args`.
Mode choose_mode(std::span<const std::string_view> args) noexcept;

}  // namespace tallora::cli
