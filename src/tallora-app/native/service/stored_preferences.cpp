#include "service/stored_preferences.hpp"

#include <algorithm>

#include "service/record_codec.hpp"
#include "service/settings_wire.hpp"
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

// What validation admits, field by field; the enumeration-like texts of the evaluation settings are
// their wire names.
constexpr std::int64_t kVersions[] = {StoredPreferences::kVersion};
constexpr std::string_view kModes[] = {"line", "basic", "scientific"};
constexpr std::string_view kThemes[] = {"dark", "light", "system"};
constexpr std::string_view kFontThemes[] = {"veloma", "retro-lcd", "technical-plex"};
constexpr std::string_view kDensities[] = {"compact", "comfortable"};
constexpr std::int64_t kAutomaticPrecision[] = {0};
constexpr std::string_view kGroupingSeparators[] = {"locale", "period", "comma", "space", "thin-space", "apostrophe"};
constexpr std::int64_t kGroupingMinDigits[] = {4, 5};
constexpr std::string_view kDecimalSeparators[] = {"locale", "period", "comma"};
constexpr std::int64_t kAutomaticPlaces[] = {-1};
constexpr std::string_view kCopyPolicies[] = {"decimal", "displayed"};
constexpr std::string_view kMotions[] = {"system", "reduce", "full"};
constexpr std::string_view kKeySoundStyles[] = {"pocket",  "soft",       "thock",         "lcd",           "classic",
                                                "desktop", "typewriter", "keyboard-deep", "keyboard-crisp"};
constexpr std::string_view kKeySoundVolumes[] = {"low", "medium", "high"};

constexpr ValueRule kDecimalPlaces = integer_range(0, 20, kAutomaticPlaces);

constexpr auto kSchema = make_schema<P>(
    "StoredPreferences", required<&P::version>("version", one_of_integers(kVersions)),
    required<&P::mode>("mode", one_of_texts(kModes)), required<&P::theme>("theme", one_of_texts(kThemes)),
    defaults_from<&P::font_theme, veloma_font_theme>("font_theme", one_of_texts(kFontThemes)),
    defaults_from<&P::constants_view, list_constants_view>("constants_view"),
    required<&P::tools_collapsed>("tools_collapsed"), required<&P::history_collapsed>("history_collapsed"),
    required<&P::density>("density", one_of_texts(kDensities)), required<&P::large_display>("large_display"),
    required<&P::complex_mode>("complex_mode"),
    required<&P::precision>("precision", integer_range(2, 256, kAutomaticPrecision)),
    required<&P::angle_unit>("angle_unit", one_of_texts(EnumNames<AngleUnit>::names)),
    required<&P::rounding_mode>("rounding_mode", one_of_texts(EnumNames<RoundingMode>::names)),
    required<&P::output_format>("output_format", one_of_texts(EnumNames<OutputFormat>::names)),
    required<&P::locale>("locale", texts_passing("locale-choice", is_valid_locale_choice)),
    required<&P::grouping>("grouping"),
    defaults_from<&P::grouping_separator, locale_choice>("grouping_separator", one_of_texts(kGroupingSeparators)),
    defaults_from<&P::grouping_style, standard_grouping_style>("grouping_style",
                                                               one_of_texts(EnumNames<GroupingStyle>::names)),
    defaults_to<&P::grouping_min_digits, std::uint8_t{4}>("grouping_min_digits", one_of_integers(kGroupingMinDigits)),
    defaults_from<&P::decimal_separator, locale_choice>("decimal_separator", one_of_texts(kDecimalSeparators)),
    defaults_to<&P::decimal_places, std::int8_t{-1}>("decimal_places", kDecimalPlaces),
    defaults_to<&P::copy_decimal_places, std::int8_t{-1}>("copy_decimal_places", kDecimalPlaces),
    required<&P::trailing_zeros>("trailing_zeros"),
    required<&P::copy_policy>("copy_policy", one_of_texts(kCopyPolicies)),
    defaults_from<&P::parsing_mode, auto_parsing_mode>("parsing_mode", one_of_texts(EnumNames<ParsingMode>::names)),
    required<&P::automatic_ans>("automatic_ans"), required<&P::cursor_aware_keypad>("cursor_aware_keypad"),
    required<&P::selection_replacement>("selection_replacement"),
    defaults_to<&P::swipe_gestures, true>("swipe_gestures"), required<&P::autosave>("autosave"),
    required<&P::history_limit>("history_limit", integer_range(0, 1000)),
    required<&P::document_recovery>("document_recovery"),
    required<&P::persisted_result_context>("persisted_result_context"),
    required<&P::motion>("motion", one_of_texts(kMotions)), defaults_to<&P::close_to_tray, false>("close_to_tray"),
    defaults_to<&P::constants_carry_units, false>("constants_carry_units"),
    defaults_to<&P::hide_dock_icon, false>("hide_dock_icon"), defaults_to<&P::haptics, true>("haptics"),
    defaults_to<&P::key_sound, true>("key_sound"),
    defaults_from<&P::key_sound_style, pocket_key_sound>("key_sound_style", one_of_texts(kKeySoundStyles)),
    defaults_from<&P::key_sound_volume, medium_key_sound_volume>("key_sound_volume", one_of_texts(kKeySoundVolumes)),
    defaults_to<&P::swipe_preview, true>("swipe_preview"),
    defaults_to<&P::instant_calculation, false>("instant_calculation"),
    defaults_to<&P::widget_enabled, true>("widget_enabled"),
    defaults_from<&P::widget_shortcut, default_widget_shortcut>("widget_shortcut",
                                                                texts_passing("shortcut-text", is_valid_shortcut_text)),
    defaults_to<&P::autostart, false>("autostart"),
    defaults_empty<&P::accepted_terms_version>("accepted_terms_version", text_of_at_most(64)),
    defaults_empty<&P::main_window_width>("main_window_width", integer_range(320, 10000)),
    defaults_empty<&P::main_window_height>("main_window_height", integer_range(520, 10000)));

static_assert(kSchema.fields.size() == 49);

}  // namespace

// The first three rules have messages of their own and are declared first, so the first field
// refused in declared order decides the message.
std::optional<std::string> StoredPreferences::validate() const {
  const std::optional<std::string_view> refused = first_refused_field(*this, kSchema);
  if (!refused) return std::nullopt;
  if (*refused == "version") return "Tallora cannot read an unsupported settings version.";
  if (*refused == "mode") return "Tallora settings contain an unknown calculator mode.";
  if (*refused == "theme") return "Tallora settings contain an unknown theme.";
  return "Tallora settings contain an invalid value. Reset the affected section and try again.";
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

nlohmann::ordered_json describe_stored_preferences() { return describe_record(kSchema, StoredPreferences::defaults()); }

std::string compact_json(const StoredPreferences& preferences) {
  return compact_text(encode_stored_preferences(preferences));
}

std::string pretty_json(const StoredPreferences& preferences) {
  return pretty_text(encode_stored_preferences(preferences));
}

}  // namespace tallora::service
