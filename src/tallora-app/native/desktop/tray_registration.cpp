/*
 * Registers the tray item with the StatusNotifierWatcher on the session bus when the indicator
 * library has not done so. When the watcher's name appears and no registration is known, a
 * 2-second timer starts; if nothing has reported success when it fires, RegisterStatusNotifierItem
 * is called with item_path_, and a failed call re-arms the timer. set_registered(true) or a
 * successful reply ends the retries; calls_ is cancelled in the destructor so pending replies
 * return without touching the destroyed object.
 */
#include "desktop/tray_registration.hpp"

#include <utility>

namespace tallora::desktop {

namespace {

constexpr const char* watcher_name = "org.kde.StatusNotifierWatcher";
constexpr const char* watcher_path = "/StatusNotifierWatcher";
/// Long enough for the library's own registration on a busy machine.
constexpr guint registration_wait_ms = 2000;
constexpr int most_attempts = 3;

}  // namespace

TrayRegistration::TrayRegistration(std::string item_path)
    : item_path_(std::move(item_path)), calls_(GObjectRef<GCancellable>::adopt(g_cancellable_new())) {
  watch_ = g_bus_watch_name(G_BUS_TYPE_SESSION, watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE, on_appeared, on_vanished,
                            this, nullptr);
}

TrayRegistration::~TrayRegistration() {
  g_cancellable_cancel(calls_.get());
  disarm();
  g_bus_unwatch_name(watch_);
}

void TrayRegistration::set_registered(bool registered) {
  registered_ = registered;
  if (registered) {
    disarm();
  }
}

void TrayRegistration::on_appeared(GDBusConnection* bus, const char*, const char*, gpointer self) {
  auto& registration = *static_cast<TrayRegistration*>(self);
  registration.bus_ = GObjectRef<GDBusConnection>::retain(bus);
  // A newly appeared watcher gets a fresh set of attempts.
  registration.attempts_ = 0;
  if (!registration.registered_) {
    registration.arm();
  }
}

void TrayRegistration::on_vanished(GDBusConnection*, const char*, gpointer self) {
  auto& registration = *static_cast<TrayRegistration*>(self);
  registration.bus_.reset();
  registration.disarm();
}

gboolean TrayRegistration::on_wait_over(gpointer self) {
  auto& registration = *static_cast<TrayRegistration*>(self);
  // Cleared first: returning G_SOURCE_REMOVE ends this timer, and arm only starts a new one while
  // timer_ is 0.
  registration.timer_ = 0;
  if (registration.registered_ || !registration.bus_) {
    return G_SOURCE_REMOVE;
  }
  ++registration.attempts_;
  g_dbus_connection_call(registration.bus_.get(), watcher_name, watcher_path, watcher_name,
                         "RegisterStatusNotifierItem", g_variant_new("(s)", registration.item_path_.c_str()), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, registration.calls_.get(), on_reply, self);
  return G_SOURCE_REMOVE;
}

void TrayRegistration::on_reply(GObject* bus, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  if (reply != nullptr) {
    g_variant_unref(reply);
  }
  const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  if (error != nullptr) {
    g_error_free(error);
  }
  // self may already be destroyed, so nothing of it is read here.
  if (cancelled) {
    return;  // the registration is gone
  }
  auto& registration = *static_cast<TrayRegistration*>(self);
  if (reply != nullptr) {
    registration.registered_ = true;
  } else if (registration.attempts_ < most_attempts && registration.bus_) {
    registration.arm();
  }
}

void TrayRegistration::arm() {
  if (timer_ == 0) {
    timer_ = g_timeout_add(registration_wait_ms, on_wait_over, this);
  }
}

void TrayRegistration::disarm() {
  if (timer_ != 0) {
    g_source_remove(timer_);
    timer_ = 0;
  }
}

}  // namespace tallora::desktop
