// The desktop's view of "preferences.json", over the saved-state operations.
#pragma once

#include "service/saved_state.hpp"
#include "shell/desktop_preferences.hpp"

namespace tallora::shell {

/// Reads and writes the stored record; a save keeps every field the desktop does not own as
/// it was read.
class StoredPreferencesPort final : public PreferencesPort {
public:
  explicit StoredPreferencesPort(const service::SavedState& state) : state_(state) {}

  std::optional<DesktopPreferences> load() const override;
  DesktopPreferences defaults() const override;
  bool save(const DesktopPreferences& preferences) override;
  bool is_valid_shortcut_text(std::string_view text) const override;

private:
  const service::SavedState& state_;
};

}  // namespace tallora::shell
