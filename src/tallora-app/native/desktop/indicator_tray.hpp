// The tray icon: an application indicator (StatusNotifierItem) with a GTK menu.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtk/gtk.h>

#include "desktop/gobject_ref.hpp"
#include "desktop/tray_registration.hpp"
#include "shell/tray_menu.hpp"

typedef struct _AppIndicator AppIndicator;

namespace tallora::desktop {

class IndicatorTray final : public shell::TrayHost {
public:
  /// The icon's image is written as "<id>.png" into `icon_folder`; `on_choice` receives the
  /// id of a chosen menu entry, on the main thread.
  IndicatorTray(std::filesystem::path icon_folder, std::function<void(const std::string&)> on_choice);
  IndicatorTray(const IndicatorTray&) = delete;
  IndicatorTray& operator=(const IndicatorTray&) = delete;
  ~IndicatorTray() override;

  std::optional<std::string> create_tray(const shell::TrayIconSpec& tray) override;
  bool has_tray(std::string_view id) const override;
  std::optional<std::string> set_tray_menu(std::string_view id, const std::vector<shell::TrayEntry>& menu) override;

private:
  GtkWidget* build_menu(const std::vector<shell::TrayEntry>& entries);
  std::string icon_file(const shell::TrayIconSpec& tray) const;

  std::filesystem::path icon_folder_;
  std::function<void(const std::string&)> on_choice_;
  std::string id_;
  GObjectRef<AppIndicator> indicator_;
  GObjectRef<GtkWidget> menu_;
  std::unique_ptr<TrayRegistration> registration_;
  SignalConnection registration_reports_;
};

}  // namespace tallora::desktop
