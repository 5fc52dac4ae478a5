/*
 * Shows the app's tray icon as an application indicator with a GTK menu, all work done on the main
 * thread through run_on_main. create_tray turns the spec's RGBA pixels into a PNG under
 * icon_folder_, or falls back to a themed icon name, then creates the indicator and a
 * TrayRegistration for its bus path, and builds the menu through set_tray_menu. Only one indicator
 * is kept and id_ names it, so set_tray_menu refuses, and has_tray answers false, for any other
 * id. Each menu item carries a heap Choice whose id reaches on_choice_ when the item is activated.
 */
#include "desktop/indicator_tray.hpp"

#include <libayatana-appindicator/app-indicator.h>

#include <system_error>

#include "desktop/main_loop.hpp"
#include "service/atomic_write.hpp"

namespace tallora::desktop {

namespace {

/// Used when the icon's image cannot be written.
constexpr const char* fallback_icon = "accessories-calculator";

// Handler data for one menu item; free_choice deletes it when the item's activate closure is
// released.
struct Choice {
  IndicatorTray* tray;
  std::function<void(const std::string&)>* on_choice;
  std::string id;
};

void on_activate(GtkMenuItem*, gpointer data) {
  const auto& choice = *static_cast<Choice*>(data);
  (*choice.on_choice)(choice.id);
}

void free_choice(gpointer data, GClosure*) { delete static_cast<Choice*>(data); }

// Relays the library's connection-changed signal, so that a registration the library made itself
// stops TrayRegistration's own retries.
void on_connection_changed(AppIndicator*, gboolean registered, gpointer registration) {
  static_cast<TrayRegistration*>(registration)->set_registered(registered != FALSE);
}

/// Where the library exports the item: its id with every character but letters and digits
/// made '_', under its own root.
std::string item_path(std::string_view id) {
  // For example the id "tallora-tray.1" gives "/org/ayatana/NotificationItem/tallora_tray_1".
  std::string path = "/org/ayatana/NotificationItem/";
  for (const char c : id) {
    path += g_ascii_isalnum(c) ? c : '_';
  }
  return path;
}

}  // namespace

IndicatorTray::IndicatorTray(std::filesystem::path icon_folder, std::function<void(const std::string&)> on_choice)
    : icon_folder_(std::move(icon_folder)), on_choice_(std::move(on_choice)) {}

IndicatorTray::~IndicatorTray() {
  if (menu_) {
    gtk_widget_destroy(menu_.get());
  }
}

std::string IndicatorTray::icon_file(const shell::TrayIconSpec& tray) const {
  std::error_code error;
  std::filesystem::create_directories(icon_folder_, error);
  // The pixels must be tightly packed RGBA: a 16 by 16 icon needs exactly 1024 bytes, else the
  // themed icon name is used.
  if (error || tray.icon.width == 0 || tray.icon.rgba.size() != std::size_t{tray.icon.width} * tray.icon.height * 4) {
    return fallback_icon;
  }
  const auto path = icon_folder_ / (tray.id + ".png");
  GBytes* bytes = g_bytes_new(tray.icon.rgba.data(), tray.icon.rgba.size());
  GdkPixbuf* pixbuf =
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(tray.icon.width),
                                static_cast<int>(tray.icon.height), static_cast<int>(tray.icon.width * 4));
  // The pixbuf holds its own reference to the bytes, so dropping ours here leaves the pixels alive
  // until the pixbuf is unreffed.
  g_bytes_unref(bytes);
  gchar* png = nullptr;
  gsize png_size = 0;
  const gboolean encoded = gdk_pixbuf_save_to_buffer(pixbuf, &png, &png_size, "png", nullptr, nullptr);
  g_object_unref(pixbuf);
  if (!encoded) {
    return fallback_icon;
  }
  const std::string_view image(png, png_size);
  // The image an earlier start wrote stays as it is. Anything else in its place, a link
  // included, is replaced whole: never written through, never left half written.
  auto& files = service::real_file_system();
  std::string present;
  // Both calls are tested negated, so a false result means success: saved when the file already
  // holds these exact bytes, or else when replacing it succeeds.
  const bool saved =
      (!files.read_entry(path, present) && present == image) || !service::replace_file(files, path, image);
  // Freed only here because image views this buffer in both the comparison and the write.
  g_free(png);
  return saved ? path.string() : fallback_icon;
}

std::optional<std::string> IndicatorTray::create_tray(const shell::TrayIconSpec& tray) {
  return run_on_main([&]() -> std::optional<std::string> {
    const std::string icon = icon_file(tray);
    AppIndicator* indicator =
        app_indicator_new(tray.id.c_str(), icon.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    if (indicator == nullptr) {
      return "Tallora could not create its tray icon.";
    }
    // The old handler points at the registration about to be replaced, so it is cut before
    // registration_ is destroyed.
    registration_reports_.disconnect();
    indicator_ = GObjectRef<AppIndicator>::adopt(indicator);
    id_ = tray.id;
    registration_ = std::make_unique<TrayRegistration>(item_path(tray.id));
    registration_reports_ =
        SignalConnection(indicator, "connection-changed", G_CALLBACK(on_connection_changed), registration_.get());
    app_indicator_set_title(indicator, tray.tooltip.c_str());
    app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
    // indicator_ and id_ are already set, so the menu's check passes; called on the main thread,
    // run_on_main runs it directly rather than waiting on itself.
    return set_tray_menu(tray.id, tray.menu);
  });
}

bool IndicatorTray::has_tray(std::string_view id) const {
  return run_on_main([&] { return indicator_ && id_ == id; });
}

std::optional<std::string> IndicatorTray::set_tray_menu(std::string_view id,
                                                        const std::vector<shell::TrayEntry>& menu) {
  return run_on_main([&]() -> std::optional<std::string> {
    if (!indicator_ || id_ != id) {
      return "Tallora has no tray icon.";
    }
    GtkWidget* built = build_menu(menu);
    // The old menu stays alive until the indicator holds the new one, and only then is destroyed.
    auto previous = std::move(menu_);
    // Sinking the floating reference makes menu_ the owner of the new menu.
    menu_ = GObjectRef<GtkWidget>::adopt(GTK_WIDGET(g_object_ref_sink(built)));
    app_indicator_set_menu(indicator_.get(), GTK_MENU(built));
    if (previous) {
      gtk_widget_destroy(previous.get());
    }
    return std::nullopt;
  });
}

GtkWidget* IndicatorTray::build_menu(const std::vector<shell::TrayEntry>& entries) {
  GtkWidget* menu = gtk_menu_new();
  for (const auto& entry : entries) {
    GtkWidget* item = nullptr;
    switch (entry.kind) {
      case shell::TrayEntryKind::separator: item = gtk_separator_menu_item_new(); break;
      case shell::TrayEntryKind::check:
        item = gtk_check_menu_item_new_with_label(entry.label.c_str());
        // Set before the handler is connected: setting it activates the item.
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), entry.checked ? TRUE : FALSE);
        break;
      case shell::TrayEntryKind::item: item = gtk_menu_item_new_with_label(entry.label.c_str()); break;
    }
    if (entry.kind != shell::TrayEntryKind::separator) {
      // Each Choice is owned by its handler's closure and deleted by free_choice when the item
      // goes.
      g_signal_connect_data(item, "activate", G_CALLBACK(on_activate), new Choice{this, &on_choice_, entry.id},
                            free_choice, GConnectFlags{});
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
  gtk_widget_show_all(menu);
  return menu;
}

}  // namespace tallora::desktop
