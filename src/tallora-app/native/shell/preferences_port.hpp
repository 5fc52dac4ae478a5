// The port through which the desktop layer reads and writes "preferences.json": the stored
// record itself, so that a save writes every field the desktop does not own back unchanged.
#pragma once

#include <optional>

#include "service/stored_preferences.hpp"

namespace tallora::shell {

/// Access to the stored preferences. Safe to call from any thread.
class PreferencesPort {
public:
  virtual ~PreferencesPort() = default;
  /// The stored record, or none on any failure.
  virtual std::optional<service::StoredPreferences> load() const = 0;
  /// Validates and writes the record; false on failure. Sends no event.
  virtual bool save(const service::StoredPreferences& preferences) = 0;
  /// Whether a file `load` could not use is in place (damaged, another release's): the desktop
  /// writes nothing of its own over it, which stays until the user changes a setting.
  virtual bool holds_unreadable_file() const { return false; }

  /// `load`, or the default record when nothing can be read.
  service::StoredPreferences load_or_default() const {
    auto stored = load();
    return stored ? std::move(*stored) : service::StoredPreferences::defaults();
  }
};

}  // namespace tallora::shell
