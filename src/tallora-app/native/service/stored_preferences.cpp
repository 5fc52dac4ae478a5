#include "service/stored_preferences.hpp"

#include <algorithm>
#include <initializer_list>

#include "service/record_codec.hpp"
#include "service/unicode_alnum.hpp"
#include "tallora-core/utf8.hpp"

namespace tallora::service {

std::string locale_choice() { return "locale"; }
std::string list_constants_view() { return "list"; }
std::string standard_grouping_style() { return "standard"; }
std::string auto_parsing_mode() { return "auto"; }
std::string pocket_key_sound() { return "pocket"; }
std::string medium_key_sound_volume() { return "medium"; }
std::string default_widget_shortcut() { return "CmdOrCtrl+Shift+Space"; }
std::string veloma_font_theme() { return "veloma"; }

namespace {

using P = StoredPreferences;

constexpr auto kSchema = make_schema<P>(
    "StoredPreferences",
    required<&P::version>("version"),
    required<&P::mode>("mode"),
    required<&P::theme>("theme"),
    defaults_from<&P::font_theme, veloma_font_theme>("font_theme"),
    defaults_from<&P::constants_view, list_constants_view>("constants_view"),
    required<&P::tools_collapsed>("tools_collapsed"),
    required<&P::history_collapsed>("history_collapsed"),
    required<&P::density>("density"),
    required<&P::large_display>("large_display"),
    required<&P::complex_mode>("complex_mode"),
    required<&P::precision>("precision"),
    required<&P::angle_unit>("angle_unit"),
    required<&P::rounding_mode>("rounding_mode"),
    required<&P::output_format>("output_format"),
    required<&P::locale>("locale"),
    required<&P::grouping>("grouping"),
    defaults_from<&P::grouping_separator, locale_choice>("grouping_separator"),
    defaults_from<&P::grouping_style, standard_grouping_style>("grouping_style"),
    defaults_to<&P::grouping_min_digits, std::uint8_t{4}>("grouping_min_digits"),
    defaults_from<&P::decimal_separator, locale_choice>("decimal_separator"),
    defaults_to<&P::decimal_places, std::int8_t{-1}>("decimal_places"),
    defaults_to<&P::copy_decimal_places, std::int8_t{-1}>("copy_decimal_places"),
    required<&P::trailing_zeros>("trailing_zeros"),
    required<&P::copy_policy>("copy_policy"),
    defaults_from<&P::parsing_mode, auto_parsing_mode>("parsing_mode"),
    required<&P::automatic_ans>("automatic_ans"),
    required<&P::cursor_aware_keypad>("cursor_aware_keypad"),
    required<&P::selection_replacement>("selection_replacement"),
    defaults_to<&P::swipe_gestures, true>("swipe_gestures"),
    required<&P::autosave>("autosave"),
    required<&P::history_limit>("history_limit"),
    required<&P::document_recovery>("document_recovery"),
    required<&P::persisted_result_context>("persisted_result_context"),
    required<&P::motion>("motion"),
    defaults_to<&P::close_to_tray, false>("close_to_tray"),
    defaults_to<&P::constants_carry_units, false>("constants_carry_units"),
    defaults_to<&P::hide_dock_icon, false>("hide_dock_icon"),
    defaults_to<&P::haptics, true>("haptics"),
    defaults_to<&P::key_sound, true>("key_sound"),
    defaults_from<&P::key_sound_style, pocket_key_sound>("key_sound_style"),
    defaults_from<&P::key_sound_volume, medium_key_sound_volume>("key_sound_volume"),
    defaults_to<&P::swipe_preview, true>("swipe_preview"),
    defaults_to<&P::instant_calculation, false>("instant_calculation"),
    defaults_to<&P::widget_enabled, true>("widget_enabled"),
    defaults_from<&P::widget_shortcut, default_widget_shortcut>("widget_shortcut"),
    defaults_to<&P::autostart, false>("autostart"),
    defaults_empty<&P::accepted_terms_version>("accepted_terms_version"),
    defaults_empty<&P::main_window_width>("main_window_width"),
    defaults_empty<&P::main_window_height>("main_window_height"));

static_assert(kSchema.fields.size() == 49);

bool one_of(std::string_view value, std::initializer_list<std::string_view> allowed) {
  return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

bool window_extent_ok(const std::optional<std::uint32_t>& extent, std::uint32_t minimum) {
  return !extent || (*extent >= minimum && *extent <= 10000);
}

bool decimal_places_ok(std::int8_t places) { return places == -1 || (places >= 0 && places <= 20); }

}  // namespace

std::optional<std::string> StoredPreferences::validate() const {
  if (version != kVersion) return "Tallora cannot read an unsupported settings version.";
  if (!one_of(mode, {"line", "basic", "scientific"})) return "Tallora settings contain an unknown calculator mode.";
  if (!one_of(theme, {"dark", "light", "system"})) return "Tallora settings contain an unknown theme.";

  const bool valid =
      one_of(font_theme, {"veloma", "retro-lcd", "technical-plex"}) &&
      one_of(density, {"compact", "comfortable"}) &&
      (precision == 0 || (precision >= 2 && precision <= 256)) &&
      one_of(angle_unit, {"degrees", "radians", "gradians"}) &&
      one_of(rounding_mode, {"half-even", "half-up", "toward-zero"}) &&
      one_of(output_format, {"automatic", "fixed", "scientific", "engineering", "si", "fraction", "mixed-fraction",
                             "percentage"}) &&
      is_valid_locale_choice(locale) &&
      one_of(grouping_separator, {"locale", "period", "comma", "space", "thin-space", "apostrophe"}) &&
      one_of(grouping_style, {"standard", "indian"}) &&
      (grouping_min_digits == 4 || grouping_min_digits == 5) &&
      one_of(decimal_separator, {"locale", "period", "comma"}) &&
      decimal_places_ok(decimal_places) &&
      decimal_places_ok(copy_decimal_places) &&
      one_of(copy_policy, {"decimal", "displayed"}) &&
      one_of(parsing_mode, {"auto", "strict", "implicit"}) &&
      history_limit <= 1000 &&
      one_of(motion, {"system", "reduce", "full"}) &&
      one_of(key_sound_style, {"pocket", "soft", "thock", "lcd", "classic", "desktop", "typewriter", "keyboard-deep",
                               "keyboard-crisp"}) &&
      one_of(key_sound_volume, {"low", "medium", "high"}) &&
      is_valid_shortcut_text(widget_shortcut) &&
      accepted_terms_version.size() <= 64 &&
      window_extent_ok(main_window_width, 320) &&
      window_extent_ok(main_window_height, 520);
  if (!valid) return "Tallora settings contain an invalid value. Reset the affected section and try again.";
  return std::nullopt;
}

bool is_valid_shortcut_text(std::string_view text) {
  if (text.empty() || text.size() > 64 || text.find('+') == std::string_view::npos) return false;
  std::size_t piece_length = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == '+') {
      if (piece_length == 0) return false;
      piece_length = 0;
      ++pos;
      continue;
    }
    const auto cp = next_code_point(text, pos);
    if (!cp || !is_unicode_alphanumeric(*cp)) return false;
    ++piece_length;
  }
  return piece_length > 0;
}

bool is_valid_locale_choice(std::string_view text) {
  if (text == "system") return true;
  if (text.size() < 2 || text.size() > 35) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

StoredPreferences decode_stored_preferences(const nlohmann::json& value) { return decode_record(value, kSchema); }

nlohmann::ordered_json encode_stored_preferences(const StoredPreferences& preferences) {
  return encode_record(preferences, kSchema);
}

std::string compact_json(const StoredPreferences& preferences) {
  return compact_text(encode_stored_preferences(preferences));
}

std::string pretty_json(const StoredPreferences& preferences) {
  return pretty_text(encode_stored_preferences(preferences));
}

}  // namespace tallora::service
