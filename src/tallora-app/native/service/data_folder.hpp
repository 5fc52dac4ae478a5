// The application data folder: HOME joined with ".local/share/com.tallora.app". It is
// resolved here and nowhere else; reading never creates it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "identity.hpp"

namespace tallora::service {

/// A path, or why it could not be found.
struct ResolvedPath {
  std::filesystem::path path;
  /// Empty when `path` is good.
  std::string error;

  bool ok() const noexcept { return error.empty(); }
};

/// The data folder under the home folder `home`; an error when it is missing, empty or relative.
ResolvedPath data_folder_for_home(const char* home);

/// The data folder of this process, from HOME.
ResolvedPath resolve_data_folder();

}  // namespace tallora::service
