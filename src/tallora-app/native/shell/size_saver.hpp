// Remembering the main window's size: one saver at a time, 400 ms after the first resize
// of a burst, storing the newest size at that moment.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string_view>

#include "shell/window_platform.hpp"

namespace tallora::shell {

class PreferencesPort;
class Scheduler;

namespace windows {

/// Smallest size that is stored; equals the main window's minimum size.
inline constexpr std::uint32_t min_saved_width = 320;
inline constexpr std::uint32_t min_saved_height = 520;
inline constexpr std::chrono::milliseconds size_save_delay{400};

/// The window's inner size in logical pixels; none when it is maximized or minimized,
/// a query fails, or the size is under 320 by 520.
std::optional<LogicalSize> logical_size(const WindowPlatform& platform, std::string_view label);

/// Stores `size` as the main window's size unless the stored one is equal. Failures are
/// dropped; no event is sent.
void store_size(PreferencesPort& preferences, LogicalSize size);

/// The pending size and the one waiting saver.
class SizeSaver {
public:
  SizeSaver(PreferencesPort& preferences, Scheduler& scheduler) : preferences_(preferences), scheduler_(scheduler) {}

  /// Records a size; starts a saver unless one is waiting (that one takes the newest size).
  void queue(LogicalSize size);
  /// Forgets the waiting size (the window is closing and stores its size at once).
  void discard_pending();

private:
  void run_saver();

  PreferencesPort& preferences_;
  Scheduler& scheduler_;
  std::mutex mutex_;
  std::optional<LogicalSize> pending_;  // guarded by mutex_
  std::atomic<bool> scheduled_{false};
};

}  // namespace windows
}  // namespace tallora::shell
