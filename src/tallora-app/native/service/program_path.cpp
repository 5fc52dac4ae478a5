#include "service/program_path.hpp"

#include <system_error>

namespace tallora::service {

std::optional<std::filesystem::path> own_program_path() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  // A deleted executable reads as "<path> (deleted)": that path no longer runs anything.
  if (error || !path.is_absolute() || path.native().ends_with(" (deleted)")) return std::nullopt;
  return path;
}

}  // namespace tallora::service
