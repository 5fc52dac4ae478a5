#include "shell/dock_policy.hpp"

#include "shell/desktop_app.hpp"

namespace tallora::shell::windows {

namespace {

bool hide_dock_icon(const DesktopApp& app) {
  auto stored = app.preferences.load();
  return stored && stored->hide_dock_icon;
}

bool any_window_visible(const DesktopApp& app) {
  for (const auto& label : app.platform.window_labels()) {
    if (app.platform.is_visible(label).value_or(false)) {
      return true;
    }
  }
  return false;
}

}  // namespace

void apply_dock_policy(DesktopApp& app) {
  const bool hidden = hide_dock_icon(app);
  // Skip the visibility queries when the answer cannot change.
  const auto policy = hidden ? ActivationPolicy::accessory : general_policy(false, any_window_visible(app));
  (void)app.platform.set_activation_policy(policy);
  if (policy == ActivationPolicy::regular) {
    (void)app.platform.unhide_application();
  }
}

void apply_shown_window_policy(DesktopApp& app) {
  (void)app.platform.set_activation_policy(policy_for_shown_window(hide_dock_icon(app)));
}

}  // namespace tallora::shell::windows
