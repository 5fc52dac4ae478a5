// The one-time claim on the automatic reveal of the main window.
#pragma once

#include <atomic>

namespace tallora::shell::windows {

/// False at start, set once and never cleared. Whoever sets it first owns the one
/// automatic reveal of the main window: the page reporting ready, the fallback timer,
/// or any explicit show or hide (which ends the automatic reveal).
class RevealFlag {
public:
  /// True for the first caller only.
  bool claim() noexcept { return !claimed_.exchange(true); }
  bool claimed() const noexcept { return claimed_.load(); }

private:
  std::atomic<bool> claimed_{false};
};

}  // namespace tallora::shell::windows
