// The tray icon's menu: three windows, three preference check items, quit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallora::shell {

struct DesktopApp;

/// Identifier and tooltip of the one tray icon.
inline constexpr std::string_view tray_icon_id = "tallora-tray";
inline constexpr std::string_view tray_tooltip = "Tallora";
/// The event that tells every page a tray check item was chosen; payload: its id.
inline constexpr std::string_view tray_toggled_event = "tray-toggled";

enum class TrayEntryKind : std::uint8_t { item, check, separator };

/// One entry of the tray menu; a separator has no id and no label.
struct TrayEntry {
  TrayEntryKind kind = TrayEntryKind::item;
  std::string id;
  std::string label;
  bool checked = false;
  friend bool operator==(const TrayEntry&, const TrayEntry&) = default;
};

/// A 32 by 32 (or other size) straight-alpha RGBA image, rows top to bottom.
struct IconImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

/// The tray icon as the platform makes it.
struct TrayIconSpec {
  std::string id;
  std::string tooltip;
  IconImage icon;
  std::vector<TrayEntry> menu;
};

/// The platform's tray. Called on the main thread. Errors are the platform's texts.
class TrayHost {
public:
  virtual ~TrayHost() = default;
  virtual std::optional<std::string> create_tray(const TrayIconSpec& tray) = 0;
  virtual bool has_tray(std::string_view id) const = 0;
  virtual std::optional<std::string> set_tray_menu(std::string_view id, const std::vector<TrayEntry>& menu) = 0;
};

namespace windows {

/// The nine entries, check marks from the three preferences.
std::vector<TrayEntry> tray_menu_entries(bool autostart, bool close_to_tray, bool hide_dock_icon);

/// Carries out the choice of the entry `id`; every failure is dropped.
void handle_tray_menu(DesktopApp& app, std::string_view id);

/// Rebuilds the menu of the tray icon from the stored preferences (all unchecked when they
/// cannot be read). No tray icon, or a failure: nothing happens.
void sync_tray_menu(DesktopApp& app);

}  // namespace windows
}  // namespace tallora::shell
