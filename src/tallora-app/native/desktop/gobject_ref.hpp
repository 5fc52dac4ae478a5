// RAII holders for GObject references and signal connections.
#pragma once

#include <glib-object.h>

#include <utility>

namespace tallora::desktop {

/// Owns one reference to a GObject; moves, never copies.
template <typename T>
class GObjectRef {
public:
  GObjectRef() = default;
  /// Takes over a reference the caller owns (a "transfer full" return value).
  static GObjectRef adopt(T* object) { return GObjectRef(object); }
  /// Adds a reference of its own.
  static GObjectRef retain(T* object) {
    if (object != nullptr) {
      g_object_ref(object);
    }
    return GObjectRef(object);
  }

  GObjectRef(const GObjectRef&) = delete;
  GObjectRef& operator=(const GObjectRef&) = delete;
  GObjectRef(GObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectRef& operator=(GObjectRef&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  ~GObjectRef() { reset(); }

  void reset() {
    if (object_ != nullptr) {
      g_object_unref(std::exchange(object_, nullptr));
    }
  }
  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

private:
  explicit GObjectRef(T* object) : object_(object) {}
  T* object_ = nullptr;
};

/// One signal connection, disconnected when the holder goes away. The holder must not
/// outlive the instance.
class SignalConnection {
public:
  SignalConnection() = default;
  SignalConnection(gpointer instance, const char* signal, GCallback callback, gpointer data)
      : instance_(instance), id_(g_signal_connect(instance, signal, callback, data)) {}

  SignalConnection(const SignalConnection&) = delete;
  SignalConnection& operator=(const SignalConnection&) = delete;
  SignalConnection(SignalConnection&& other) noexcept
      : instance_(std::exchange(other.instance_, nullptr)), id_(std::exchange(other.id_, 0)) {}
  SignalConnection& operator=(SignalConnection&& other) noexcept {
    if (this != &other) {
      disconnect();
      instance_ = std::exchange(other.instance_, nullptr);
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  ~SignalConnection() { disconnect(); }

  void disconnect() {
    if (id_ != 0 && instance_ != nullptr) {
      g_signal_handler_disconnect(instance_, id_);
    }
    instance_ = nullptr;
    id_ = 0;
  }

private:
  gpointer instance_ = nullptr;
  gulong id_ = 0;
};

}  // namespace tallora::desktop
