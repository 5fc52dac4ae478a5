#include "shell/size_saver.hpp"

#include <cmath>
#include <utility>

#include "shell/preferences_port.hpp"
#include "shell/scheduler.hpp"

namespace tallora::shell::windows {

std::optional<LogicalSize> logical_size(const WindowPlatform& platform, std::string_view label) {
  if (platform.is_maximized(label).value_or(false) || platform.is_minimized(label).value_or(false)) {
    return std::nullopt;
  }
  const auto scale = platform.scale_factor(label);
  const auto physical = platform.inner_size(label);
  if (!scale || !physical || !(*scale > 0.0)) {
    return std::nullopt;
  }
  // std::lround rounds halves away from zero.
  const long width = std::lround(physical->width / *scale);
  const long height = std::lround(physical->height / *scale);
  if (width < min_saved_width || height < min_saved_height) {
    return std::nullopt;
  }
  return LogicalSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

void store_size(PreferencesPort& preferences, LogicalSize size) {
  auto stored = preferences.load();
  // The size is not worth the defaults written over a file the user may still want.
  if (!stored && preferences.holds_unreadable_file()) return;
  auto record = stored ? std::move(*stored) : service::StoredPreferences::defaults();
  if (record.main_window_width == size.width && record.main_window_height == size.height) {
    return;
  }
  record.main_window_width = size.width;
  record.main_window_height = size.height;
  (void)preferences.save(record);
}

void SizeSaver::queue(LogicalSize size) {
  {
    const std::lock_guard lock(mutex_);
    pending_ = size;
  }
  if (scheduled_.exchange(true)) {
    return;  // the waiting saver takes the newest size
  }
  scheduler_.after(size_save_delay, [this] { run_saver(); });
}

void SizeSaver::discard_pending() {
  const std::lock_guard lock(mutex_);
  pending_.reset();
}

void SizeSaver::run_saver() {
  scheduled_.store(false);
  std::optional<LogicalSize> size;
  {
    const std::lock_guard lock(mutex_);
    size = std::exchange(pending_, std::nullopt);
  }
  if (size) {
    store_size(preferences_, *size);
  }
}

}  // namespace tallora::shell::windows
