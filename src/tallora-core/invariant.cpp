#include "tallora-core/invariant.hpp"

#include <cstdio>
#include <cstdlib>

namespace tallora {

void invariant_failure(const char* message) noexcept {
  std::fprintf(stderr, "%s\n", message);
  std::fflush(stderr);
  std::abort();
}

}  // namespace tallora
