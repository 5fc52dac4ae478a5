// The settings category the settings window is to open on, until its page takes it.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace tallora::shell {

/// Written by `show_settings_window`, taken by `take_settings_category`; the lock is held only
/// to put or take the value.
class PendingSettingsCategory {
public:
  void put(std::string category) {
    std::lock_guard lock(mutex_);
    category_ = std::move(category);
  }

  /// The value, leaving none behind.
  std::optional<std::string> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(category_, std::nullopt);
  }

private:
  std::mutex mutex_;
  std::optional<std::string> category_;
};

}  // namespace tallora::shell
