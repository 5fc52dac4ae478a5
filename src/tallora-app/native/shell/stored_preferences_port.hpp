// The desktop's view of "preferences.json", over the saved-state operations.
#pragma once

#include "service/saved_state.hpp"
#include "shell/preferences_port.hpp"

namespace tallora::shell {

/// Reads and writes the stored record in the data folder.
class StoredPreferencesPort final : public PreferencesPort {
public:
  explicit StoredPreferencesPort(const service::SavedState& state) : state_(state) {}

  std::optional<service::StoredPreferences> load() const override;
  bool save(const service::StoredPreferences& preferences) override;
  bool holds_unreadable_file() const override;

private:
  const service::SavedState& state_;
};

}  // namespace tallora::shell
