#include "service/data_folder.hpp"

#include <cstdlib>

namespace tallora::service {

ResolvedPath data_folder_for_home(const char* home) {
  if (home == nullptr || *home == '\0') return {{}, "the home folder is unknown (HOME is not set)"};
  const std::filesystem::path base(home);
  // A relative HOME would put the files wherever the program happens to run.
  if (!base.is_absolute()) return {{}, "the home folder is unknown (HOME is not an absolute path)"};
  return {base / ".local" / "share" / APP_IDENTIFIER, {}};
}

ResolvedPath resolve_data_folder() { return data_folder_for_home(std::getenv("HOME")); }

}  // namespace tallora::service
