// Internal invariant failures: print the message and end the process at once.
#pragma once

namespace tallora {

[[noreturn]] void invariant_failure(const char* message) noexcept;

}  // namespace tallora
