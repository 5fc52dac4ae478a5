#include "shell/stored_preferences_port.hpp"

namespace tallora::shell {

std::optional<service::StoredPreferences> StoredPreferencesPort::load() const {
  return service::load_stored_preferences(state_);
}

bool StoredPreferencesPort::save(const service::StoredPreferences& preferences) {
  return !service::save_stored_preferences(state_, preferences);
}

bool StoredPreferencesPort::holds_unreadable_file() const {
  const service::ResolvedPath path = state_.preferences_path();
  if (!path.ok() || !state_.files().has_metadata(path.path)) return false;
  std::string bytes;
  return state_.files().read_entry(path.path, bytes) || !service::is_usable_preferences_file(bytes);
}

}  // namespace tallora::shell
