#include "shell/stored_preferences_port.hpp"

namespace tallora::shell {

std::optional<service::StoredPreferences> StoredPreferencesPort::load() const {
  return service::load_stored_preferences(state_);
}

bool StoredPreferencesPort::save(const service::StoredPreferences& preferences) {
  return !service::save_stored_preferences(state_, preferences);
}

}  // namespace tallora::shell
