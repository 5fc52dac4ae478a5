#include "shell/stored_preferences_port.hpp"

#include <memory>

namespace tallora::shell {

namespace {

DesktopPreferences view_of(service::StoredPreferences record) {
  DesktopPreferences view;
  view.autostart = record.autostart;
  view.close_to_tray = record.close_to_tray;
  view.hide_dock_icon = record.hide_dock_icon;
  view.widget_enabled = record.widget_enabled;
  view.widget_shortcut = record.widget_shortcut;
  view.main_window_width = record.main_window_width;
  view.main_window_height = record.main_window_height;
  view.record = std::make_shared<const service::StoredPreferences>(std::move(record));
  return view;
}

}  // namespace

std::optional<DesktopPreferences> StoredPreferencesPort::load() const {
  auto record = service::load_stored_preferences(state_);
  if (!record) {
    return std::nullopt;
  }
  return view_of(std::move(*record));
}

DesktopPreferences StoredPreferencesPort::defaults() const {
  return view_of(service::StoredPreferences::defaults());
}

bool StoredPreferencesPort::save(const DesktopPreferences& preferences) {
  auto record = preferences.record ? *std::static_pointer_cast<const service::StoredPreferences>(preferences.record)
                                   : service::StoredPreferences::defaults();
  record.autostart = preferences.autostart;
  record.close_to_tray = preferences.close_to_tray;
  record.hide_dock_icon = preferences.hide_dock_icon;
  record.widget_enabled = preferences.widget_enabled;
  record.widget_shortcut = preferences.widget_shortcut;
  record.main_window_width = preferences.main_window_width;
  record.main_window_height = preferences.main_window_height;
  return !service::save_stored_preferences(state_, record);
}

bool StoredPreferencesPort::is_valid_shortcut_text(std::string_view text) const {
  return service::is_valid_shortcut_text(text);
}

}  // namespace tallora::shell
