// The absolute path of the running executable.
#pragma once

#include <filesystem>
#include <optional>

namespace tallora::service {

/// The running executable's absolute path as the kernel reports it, or nothing when it cannot be read.
std::optional<std::filesystem::path> own_program_path();

}  // namespace tallora::service
