// Writing a command-line reply to the process's standard output and error.
#pragma once

#include "cli/reply.hpp"

namespace tallora::cli {

/// Writes the reply's texts to file descriptors 1 and 2 and answers the exit status. A failed write
/// of the output (closed descriptor, broken pipe) is reported on standard error and ends with status 1;
/// a failed write to standard error is ignored. SIGPIPE must be ignored by the caller.
int deliver(const Reply& reply) noexcept;

}  // namespace tallora::cli
