#include "cli/output.hpp"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include <unistd.h>

namespace tallora::cli {

namespace {

// Answers 0 or the errno of the failed write.
int write_all(int fd, std::string_view text) noexcept {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace

int deliver(const Reply& reply) noexcept {
  int status = reply.status;
  if (const int error = write_all(STDOUT_FILENO, reply.out); error != 0) {
    constexpr std::string_view prefix = "tallora: could not write to standard output: ";
    const char* reason = std::strerror(error);
    (void)write_all(STDERR_FILENO, prefix);
    (void)write_all(STDERR_FILENO, reason);
    (void)write_all(STDERR_FILENO, "\n");
    status = 1;
  }
  (void)write_all(STDERR_FILENO, reply.err);
  return status;
}

}  // namespace tallora::cli
