// Whether the application shows in the taskbar ("Dock icon") or lives only in the tray.
#pragma once

#include "shell/window_platform.hpp"

namespace tallora::shell {

struct DesktopApp;

namespace windows {

/// The policy while some window is about to be shown.
constexpr ActivationPolicy policy_for_shown_window(bool hide_dock_icon) {
  return hide_dock_icon ? ActivationPolicy::accessory : ActivationPolicy::regular;
}

/// The policy in general: accessory without a visible window or with the icon hidden.
constexpr ActivationPolicy general_policy(bool hide_dock_icon, bool any_window_visible) {
  return hide_dock_icon || !any_window_visible ? ActivationPolicy::accessory : ActivationPolicy::regular;
}

/// Applies the general rule from the stored preferences and the windows' visibility.
/// Never fails.
void apply_dock_policy(DesktopApp& app);

/// Applies the rule for a window about to be shown; a failure is dropped.
void apply_shown_window_policy(DesktopApp& app);

}  // namespace windows
}  // namespace tallora::shell
