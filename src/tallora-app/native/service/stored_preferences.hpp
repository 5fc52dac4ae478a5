// The user's settings as the native side keeps them in "preferences.json" and exchanges them
// with the pages: 49 fields in a fixed order, a default record, validation and two written forms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "service/json_reader.hpp"
#include "service/json_writer.hpp"

namespace tallora::service {

/// The member initialisers form the default record. Enumeration-like fields stay plain
/// strings: they are tested by `validate`, never by decoding.
struct StoredPreferences {
  static constexpr std::uint8_t kVersion = 7;

  std::uint8_t version = kVersion;
  std::string mode = "basic";
  std::string theme = "system";
  std::string font_theme = "veloma";
  std::string constants_view = "list";
  bool tools_collapsed = false;
  bool history_collapsed = false;
  std::string density = "comfortable";
  bool large_display = false;
  bool complex_mode = false;
  /// Significant digits; 0 means automatic.
  std::uint16_t precision = 0;
  std::string angle_unit = "radians";
  std::string rounding_mode = "half-even";
  std::string output_format = "automatic";
  /// "system" or a locale tag.
  std::string locale = "system";
  bool grouping = true;
  std::string grouping_separator = "locale";
  std::string grouping_style = "standard";
  std::uint8_t grouping_min_digits = 4;
  /// The default record says "period"; a decoded record without the key gets "locale".
  std::string decimal_separator = "period";
  /// -1 means automatic.
  std::int8_t decimal_places = -1;
  std::int8_t copy_decimal_places = -1;
  bool trailing_zeros = false;
  std::string copy_policy = "decimal";
  std::string parsing_mode = "auto";
  bool automatic_ans = true;
  bool cursor_aware_keypad = true;
  bool selection_replacement = true;
  bool swipe_gestures = true;
  bool autosave = true;
  std::uint16_t history_limit = 100;
  bool document_recovery = true;
  bool persisted_result_context = true;
  std::string motion = "system";
  bool close_to_tray = false;
  bool constants_carry_units = false;
  bool hide_dock_icon = false;
  bool haptics = true;
  bool key_sound = true;
  std::string key_sound_style = "pocket";
  std::string key_sound_volume = "medium";
  bool swipe_preview = true;
  bool instant_calculation = false;
  bool widget_enabled = true;
  std::string widget_shortcut = "CmdOrCtrl+Shift+Space";
  bool autostart = false;
  /// Empty until the terms of use are accepted; at most 64 bytes.
  std::string accepted_terms_version;
  /// Logical pixels; absent until the window layer saves a size.
  std::optional<std::uint32_t> main_window_width;
  std::optional<std::uint32_t> main_window_height;

  /// The default record.
  static StoredPreferences defaults() { return {}; }

  /// Nothing when the record is valid, else the message of the first failing rule.
  std::optional<std::string> validate() const;

  friend bool operator==(const StoredPreferences&, const StoredPreferences&) = default;
};

/// The `widget_shortcut` rule: 1 to 64 bytes, at least one "+", and pieces between the "+"
/// that are non-empty runs of Unicode letters and digits.
bool is_valid_shortcut_text(std::string_view text);

/// The `locale` rule: "system", or 2 to 35 bytes of ASCII letters, ASCII digits and "-".
bool is_valid_locale_choice(std::string_view text);

/// What a decoded record gets for a missing key of these string fields.
std::string locale_choice();
std::string list_constants_view();
std::string standard_grouping_style();
std::string auto_parsing_mode();
std::string pocket_key_sound();
std::string medium_key_sound_volume();
std::string default_widget_shortcut();
std::string veloma_font_theme();

/// Decodes from a JSON object or array (missing keys take their defaults; no validation);
/// throws `DecodeError`.
StoredPreferences decode_stored_preferences(const nlohmann::json& value);

/// All 49 keys in declared order.
nlohmann::ordered_json encode_stored_preferences(const StoredPreferences& preferences);

/// The record's schema (`describe_record`): every key in declared order with its type, default,
/// missing-key default and what validation admits. The build writes it to preferences-schema.json.
nlohmann::ordered_json describe_stored_preferences();

/// The compact form (the load answer and the event payload) and the pretty form (the file), as
/// `compact_text` and `pretty_text` write them.
std::string compact_json(const StoredPreferences& preferences);
std::string pretty_json(const StoredPreferences& preferences);

template <>
struct JsonRead<StoredPreferences> {
  static StoredPreferences read(const nlohmann::json& v) { return decode_stored_preferences(v); }
};

}  // namespace tallora::service
