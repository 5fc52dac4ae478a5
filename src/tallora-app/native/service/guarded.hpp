// A value behind its own mutex that remembers when a holder failed.
#pragma once

#include <mutex>
#include <utility>

namespace tallora::service {

/// Holds a T behind a mutex. A failure (an exception) escaping a critical section poisons the
/// guard for good: every later access is refused, because the value may be half-updated.
template <class T>
class Guarded {
public:
  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}

  /// Runs `f(value)` under the lock and returns true, or returns false without running it
  /// when the guard is poisoned. An exception from `f` poisons the guard and propagates.
  template <class F>
  bool with(F&& f) {
    std::lock_guard lock(mutex_);
    if (poisoned_) return false;
    try {
      std::forward<F>(f)(value_);
    } catch (...) {
      poisoned_ = true;
      throw;
    }
    return true;
  }

  /// Runs `f(value)` under the lock whether or not the guard is poisoned, for holders that
  /// can use the value regardless.
  template <class F>
  void with_even_if_poisoned(F&& f) {
    std::lock_guard lock(mutex_);
    try {
      std::forward<F>(f)(value_);
    } catch (...) {
      poisoned_ = true;
      throw;
    }
  }

  bool poisoned() const {
    std::lock_guard lock(mutex_);
    return poisoned_;
  }

private:
  mutable std::mutex mutex_;
  bool poisoned_ = false;
  T value_{};
};

}  // namespace tallora::service
