// Keeps the tray item registered with the desktop's StatusNotifier watcher.
#pragma once

#include <gio/gio.h>

#include <string>

#include "desktop/gobject_ref.hpp"

namespace tallora::desktop {

/// The indicator library registers its item with the watcher by itself, but it can lose that
/// registration for good: when it sees the watcher's name before its own bus connection is
/// ready it never asks, and a watcher that refuses once is never asked again. While a watcher
/// is present and has not accepted the item for a while, this registers `item_path` itself.
class TrayRegistration {
public:
  explicit TrayRegistration(std::string item_path);
  TrayRegistration(const TrayRegistration&) = delete;
  TrayRegistration& operator=(const TrayRegistration&) = delete;
  ~TrayRegistration();

  /// What the library last reported: whether the watcher accepted its item.
  void set_registered(bool registered);

private:
  static void on_appeared(GDBusConnection* bus, const char* name, const char* owner, gpointer self);
  static void on_vanished(GDBusConnection* bus, const char* name, gpointer self);
  static gboolean on_wait_over(gpointer self);
  static void on_reply(GObject* bus, GAsyncResult* result, gpointer self);
  void arm();
  void disarm();

  std::string item_path_;
  GObjectRef<GDBusConnection> bus_;  // the watcher's bus while it is present
  GObjectRef<GCancellable> calls_;
  guint watch_ = 0;
  guint timer_ = 0;
  bool registered_ = false;
  int attempts_ = 0;
};

}  // namespace tallora::desktop
