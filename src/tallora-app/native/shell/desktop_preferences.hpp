// The stored preferences as the desktop layer sees them, and the port through which it
// reads and writes "preferences.json".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tallora::shell {

/// The preferences the window layer, tray and shortcut read or change. `record` holds the
/// whole stored record as read, so that a save writes every other field back unchanged.
struct DesktopPreferences {
  bool autostart = false;
  bool close_to_tray = false;
  bool hide_dock_icon = false;
  bool widget_enabled = true;
  std::string widget_shortcut;
  std::optional<std::uint32_t> main_window_width;
  std::optional<std::uint32_t> main_window_height;
  /// The full record behind these fields; its type is the port's business.
  std::shared_ptr<const void> record;
};

/// Access to the stored preferences. Safe to call from any thread.
class PreferencesPort {
public:
  virtual ~PreferencesPort() = default;
  /// The stored preferences, or none on any failure.
  virtual std::optional<DesktopPreferences> load() const = 0;
  /// The default record.
  virtual DesktopPreferences defaults() const = 0;
  /// Validates and writes the record (the fields above over `record`); false on failure.
  /// Sends no event.
  virtual bool save(const DesktopPreferences& preferences) = 0;
  /// The stored-preferences rule for a shortcut text.
  virtual bool is_valid_shortcut_text(std::string_view text) const = 0;

  /// `load`, or the defaults when nothing can be read.
  DesktopPreferences load_or_default() const {
    auto stored = load();
    return stored ? std::move(*stored) : defaults();
  }
};

}  // namespace tallora::shell
