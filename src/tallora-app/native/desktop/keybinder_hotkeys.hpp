// The global shortcut over X11 key grabs (keybinder).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "shell/widget_shortcut.hpp"

namespace tallora::desktop {

/// The GTK accelerator for a combination ("<Control><Shift>space").
std::string accelerator_of(const shell::shortcuts::Combination& combination);

/// Grabs each combination once however many texts name it, so that releasing one
/// spelling never drops the grab another spelling still holds.
class KeybinderHotkeys final : public shell::shortcuts::HotkeyFacility {
public:
  /// `on_press` runs on the main thread for every press of a grabbed combination.
  explicit KeybinderHotkeys(std::function<void()> on_press) : on_press_(std::move(on_press)) {}
  KeybinderHotkeys(const KeybinderHotkeys&) = delete;
  KeybinderHotkeys& operator=(const KeybinderHotkeys&) = delete;

  std::optional<std::string> enable() override;
  std::optional<std::string> register_combination(const shell::shortcuts::Combination& combination) override;
  std::optional<std::string> unregister_combination(const shell::shortcuts::Combination& combination) override;

private:
  static void on_key(const char* keystring, void* self);

  std::function<void()> on_press_;
  bool ready_ = false;
  std::map<std::string, int> holders_;  // accelerator -> texts registered for it; main thread
};

}  // namespace tallora::desktop
