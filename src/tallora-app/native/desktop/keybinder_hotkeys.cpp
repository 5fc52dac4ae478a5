/*
 * Grabs global shortcuts on X11 through keybinder, with every call run on the main thread.
 * accelerator_of turns a combination into a GTK accelerator string, which keys holders_;
 * register_combination grabs a string only the first time it is asked for, and
 * unregister_combination releases the grab only when its count falls to zero. enable must come
 * first: until it has found an X11 display, ready_ stays false and each registration is refused.
 */
#include "desktop/keybinder_hotkeys.hpp"

#include <keybinder.h>

#include <array>
#include <utility>

#include "desktop/compat.hpp"
#include "desktop/main_loop.hpp"

namespace tallora::desktop {

namespace {

// Maps key codes to keysym names: "KeyA" gives "a", "Digit5" gives "5", "Enter" gives "Return",
// and any code not matched passes through unchanged.
std::string key_name(const std::string& code) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> named{{
      {"Tab", "Tab"},
      {"Escape", "Escape"},
      {"Space", "space"},
      {"Enter", "Return"},
      {"Comma", "comma"},
      {"Slash", "slash"},
      {"Period", "period"},
      {"Backslash", "backslash"},
  }};
  if (code.size() == 4 && code.starts_with("Key")) {
    return std::string(1, static_cast<char>(code[3] - 'A' + 'a'));
  }
  if (code.size() == 6 && code.starts_with("Digit")) {
    return code.substr(5);
  }
  for (const auto& [from, to] : named) {
    if (code == from) {
      return std::string(to);
    }
  }
  return code;
}

/// Whether the keyboard has a key for the accelerator's key at all.
bool key_exists(const std::string& accelerator) {
  guint keyval = 0;
  GdkModifierType modifiers{};
  gtk_accelerator_parse(accelerator.c_str(), &keyval, &modifiers);
  // keyval stays 0 when the accelerator cannot be parsed.
  if (keyval == 0) {
    return false;
  }
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  const gboolean found =
      gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys, &count);
  g_free(keys);
  return found != FALSE && count > 0;
}

}  // namespace

// Modifiers always come in the order Control, Shift, Alt, Super, so one combination always yields
// one string; for example Control and Shift with "Space" give "<Control><Shift>space".
std::string accelerator_of(const shell::shortcuts::Combination& combination) {
  namespace modifier = shell::shortcuts::modifier;
  std::string accelerator;
  if ((combination.modifiers & modifier::control) != 0) {
    accelerator += "<Control>";
  }
  if ((combination.modifiers & modifier::shift) != 0) {
    accelerator += "<Shift>";
  }
  if ((combination.modifiers & modifier::alt) != 0) {
    accelerator += "<Alt>";
  }
  if ((combination.modifiers & modifier::super_key) != 0) {
    accelerator += "<Super>";
  }
  return accelerator + key_name(combination.key);
}

std::optional<std::string> KeybinderHotkeys::enable() {
  return run_on_main([this]() -> std::optional<std::string> {
    // Without X11 the facility stays off and every registration fails as a system failure.
    if (display_is_x11()) {
      keybinder_init();
      ready_ = true;
    }
    return std::nullopt;
  });
}

std::optional<std::string> KeybinderHotkeys::register_combination(const shell::shortcuts::Combination& combination) {
  return run_on_main([&]() -> std::optional<std::string> {
    if (!ready_) {
      return "global shortcuts need an X11 display";
    }
    const std::string accelerator = accelerator_of(combination);
    // Already grabbed: only the count grows, so a later release by one holder keeps the grab.
    if (auto held = holders_.find(accelerator); held != holders_.end()) {
      ++held->second;
      return std::nullopt;
    }
    if (!key_exists(accelerator)) {
      return "this keyboard has no key for " + accelerator;
    }
    // The grab fails only when another client holds the combination.
    if (keybinder_bind(accelerator.c_str(), on_key, this) == FALSE) {
      return "HotKey already registered: " + accelerator;
    }
    holders_[accelerator] = 1;
    return std::nullopt;
  });
}

std::optional<std::string> KeybinderHotkeys::unregister_combination(const shell::shortcuts::Combination& combination) {
  return run_on_main([&]() -> std::optional<std::string> {
    const std::string accelerator = accelerator_of(combination);
    auto held = holders_.find(accelerator);
    // Releasing a combination never registered is not an error.
    if (held == holders_.end()) {
      return std::nullopt;
    }
    if (--held->second == 0) {
      keybinder_unbind(accelerator.c_str(), on_key);
      holders_.erase(held);
    }
    return std::nullopt;
  });
}

// Every grabbed combination leads to the same on_press_; the key string is not used.
void KeybinderHotkeys::on_key(const char*, void* self) { static_cast<KeybinderHotkeys*>(self)->on_press_(); }

}  // namespace tallora::desktop
