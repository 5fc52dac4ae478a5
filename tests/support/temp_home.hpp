// A temporary home folder for one test, removed with everything in it: the HOME of the programs
// a test starts, and the parent of their data folder.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "service/saved_state.hpp"
#include "service/stored_preferences.hpp"

namespace tallora::testing {

class TempHome {
public:
  TempHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tallora-home-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempHome() {
    // A test may have taken its own permissions away to provoke a failure.
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::filesystem::path& path() const { return path_; }
  /// Where the program keeps its saved files under this home.
  std::filesystem::path data_folder() const { return path_ / ".local/share/com.tallora.app"; }
  /// The variables a program started with this home needs.
  std::vector<std::pair<std::string, std::string>> environment() const { return {{"HOME", path_.string()}}; }

  /// Writes the preferences file as the program does; throws on failure.
  void save_preferences(const service::StoredPreferences& preferences) const {
    if (auto error = service::save_stored_preferences(saved_state(), preferences)) throw std::runtime_error(*error);
  }
  std::optional<service::StoredPreferences> load_preferences() const {
    return service::load_stored_preferences(saved_state());
  }

private:
  service::SavedState saved_state() const { return service::SavedState(service::ResolvedPath{data_folder(), {}}); }

  std::filesystem::path path_;
};

}  // namespace tallora::testing
