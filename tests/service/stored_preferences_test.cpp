/*
 * Checks the StoredPreferences record: its default values written in pretty and compact JSON,
 * decoding from object and array forms with exact error texts, and validate(), which returns the
 * message of the first rule that fails. The two fixtures give the full default record and the 24
 * keys that must be present. describe_stored_preferences is checked field by field against real
 * decoding and validation: declared order, defaults, missing-key defaults, nullability, and probes
 * at and just past every admitted value. The shortcut and locale text checkers are tested on their
 * own cases at the end.
 */
#include "service/stored_preferences.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace tallora::service {
namespace {

using nlohmann::json;

// Written out by hand from the field table: keys in declared order, two-blank indent.
const char* const kDefaultPretty = R"({
  "version": 7,
  "mode": "basic",
  "theme": "system",
  "font_theme": "veloma",
  "constants_view": "list",
  "tools_collapsed": false,
  "history_collapsed": false,
  "density": "comfortable",
  "large_display": false,
  "complex_mode": false,
  "precision": 0,
  "angle_unit": "radians",
  "rounding_mode": "half-even",
  "output_format": "automatic",
  "locale": "system",
  "grouping": true,
  "grouping_separator": "locale",
  "grouping_style": "standard",
  "grouping_min_digits": 4,
  "decimal_separator": "period",
  "decimal_places": -1,
  "copy_decimal_places": -1,
  "trailing_zeros": false,
  "copy_policy": "decimal",
  "parsing_mode": "auto",
  "automatic_ans": true,
  "cursor_aware_keypad": true,
  "selection_replacement": true,
  "swipe_gestures": true,
  "autosave": true,
  "history_limit": 100,
  "document_recovery": true,
  "persisted_result_context": true,
  "motion": "system",
  "close_to_tray": false,
  "constants_carry_units": false,
  "hide_dock_icon": false,
  "haptics": true,
  "key_sound": true,
  "key_sound_style": "pocket",
  "key_sound_volume": "medium",
  "swipe_preview": true,
  "instant_calculation": false,
  "widget_enabled": true,
  "widget_shortcut": "CmdOrCtrl+Shift+Space",
  "autostart": false,
  "accepted_terms_version": "",
  "main_window_width": null,
  "main_window_height": null
})";

// The 24 keys without a missing-key default, in declared order.
const char* const kRequiredOnly = R"({"version":7,"mode":"line","theme":"dark","tools_collapsed":true,
  "history_collapsed":true,"density":"compact","large_display":true,"complex_mode":true,"precision":12,
  "angle_unit":"degrees","rounding_mode":"half-up","output_format":"fixed","locale":"de-DE","grouping":false,
  "trailing_zeros":true,"copy_policy":"displayed","automatic_ans":false,"cursor_aware_keypad":false,
  "selection_replacement":false,"autosave":false,"history_limit":0,"document_recovery":false,
  "persisted_result_context":false,"motion":"reduce"})";

// Returns the DecodeError message, or "(decoded)" when decoding succeeds, so an unexpected success
// fails the comparison.
std::string decode_failure(const json& value) {
  try {
    decode_stored_preferences(value);
  } catch (const DecodeError& error) {
    return error.what();
  }
  return "(decoded)";
}

TEST(StoredPreferences, DefaultRecordWrittenInBothForms) {
  const auto defaults = StoredPreferences::defaults();
  const std::string pretty = pretty_json(defaults);
  EXPECT_EQ(pretty, kDefaultPretty);
  // 49 key lines plus the two brace lines give 51 lines, and the text ends at '}' with no trailing
  // newline.
  EXPECT_EQ(std::count(pretty.begin(), pretty.end(), '\n') + 1, 51);
  EXPECT_EQ(pretty.back(), '}');

  // Builds the compact form from the pretty fixture instead of writing it out a second time.
  std::string compact = kDefaultPretty;
  std::erase(compact, '\n');
  // Erasing pairs of spaces removes the two-blank indents, and the next loop drops the space after
  // each colon, so `  "version": 7,` becomes `"version":7,`. This works only while no string value
  // contains two spaces or a quote-colon-space.
  for (std::size_t at; (at = compact.find("  ")) != std::string::npos;) compact.erase(at, 2);
  for (std::size_t at; (at = compact.find("\": ")) != std::string::npos;) compact.erase(at + 2, 1);
  EXPECT_EQ(compact_json(defaults), compact);
  // Confirms that no space survives, which holds because "CmdOrCtrl+Shift+Space" and the other
  // default texts contain none.
  EXPECT_EQ(compact.find(' '), std::string::npos);
  // The default record must pass every validation rule, because later tests change one field at a
  // time from it.
  EXPECT_EQ(defaults.validate(), std::nullopt);
}

TEST(StoredPreferences, RequiredKeysOnlyTakeTheMissingKeyDefaults) {
  const auto decoded = decode_stored_preferences(json::parse(kRequiredOnly));
  // Starts from a default-constructed record and sets the 24 decoded values. The absent keys then
  // match it, except decimal_separator.
  StoredPreferences expected;
  expected.mode = "line";
  expected.theme = "dark";
  expected.tools_collapsed = expected.history_collapsed = expected.large_display = expected.complex_mode = true;
  expected.density = "compact";
  expected.precision = 12;
  expected.angle_unit = "degrees";
  expected.rounding_mode = "half-up";
  expected.output_format = "fixed";
  expected.locale = "de-DE";
  expected.grouping = false;
  expected.trailing_zeros = true;
  expected.copy_policy = "displayed";
  expected.automatic_ans = expected.cursor_aware_keypad = expected.selection_replacement = false;
  expected.autosave = expected.document_recovery = expected.persisted_result_context = false;
  expected.history_limit = 0;
  expected.motion = "reduce";
  expected.decimal_separator = "locale";  // differs from the default record's "period"
  EXPECT_EQ(decoded, expected);
}

TEST(StoredPreferences, DecodeFailures) {
  const json required = json::parse(kRequiredOnly);
  // Both helpers copy the required-only record, so each case differs from a decodable record by
  // exactly one change.
  const auto with = [&](const char* key, json value) {
    json out = required;
    out[key] = std::move(value);
    return out;
  };
  const auto without = [&](std::initializer_list<const char*> keys) {
    json out = required;
    for (const char* key : keys) out.erase(key);
    return out;
  };
  struct Case {
    const char* what;
    json value;
    const char* message;
  };
  // Among these cases, "mode" is reported before "theme" because it is declared first. An explicit
  // null for a key that has a default is a type error, not a request for that default.
  const Case cases[] = {
      {"empty object", json::object(), "missing field `version`"},
      {"no mode nor theme", without({"theme", "mode"}), "missing field `mode`"},
      {"no motion", without({"motion"}), "missing field `motion`"},
      {"version as float", with("version", 7.0), "invalid type: floating point `7`, expected u8"},
      {"version as text", with("version", "7"), "invalid type: string \"7\", expected u8"},
      {"null decimal places", with("decimal_places", nullptr), "invalid type: null, expected i8"},
      {"decimal places past i8", with("decimal_places", 128), "invalid value: integer `128`, expected i8"},
      {"null for a defaulted boolean", with("haptics", nullptr), "invalid type: null, expected a boolean"},
      {"window width as text", with("main_window_width", "800"), "invalid type: string \"800\", expected u32"},
      {"window width past u32", with("main_window_width", 4294967296),
       "invalid value: integer `4294967296`, expected u32"},
      {"history limit past u16", with("history_limit", 65536), "invalid value: integer `65536`, expected u16"},
      {"record as string", json("prefs"), "invalid type: string \"prefs\", expected struct StoredPreferences"},
  };
  // SCOPED_TRACE labels which case failed inside the loop.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decode_failure(c.value), c.message);
  }
}

TEST(StoredPreferences, ArrayFormDefaultsTheLastFifteenPositions) {
  const json defaults = json::parse(kDefaultPretty);
  // encode_stored_preferences yields an ordered object, so iterating its values gives the 49
  // fields in declared order.
  const auto ordered = encode_stored_preferences(StoredPreferences::defaults());
  json array = json::array();
  // Each value is dumped and parsed again to turn it into a plain json element of the array.
  for (const auto& value : ordered) array.push_back(json::parse(value.dump()));
  ASSERT_EQ(array.size(), 49u);
  EXPECT_EQ(decode_stored_preferences(array), StoredPreferences::defaults());

  // Positions 0 to 33 end at motion, the last required field, so decoding fills the rest from
  // missing-key defaults.
  json first34(array.begin(), array.begin() + 34);
  auto decoded = decode_stored_preferences(first34);
  EXPECT_EQ(decoded, StoredPreferences::defaults());  // positions 34..48 default to the same values

  json first33(array.begin(), array.begin() + 33);
  EXPECT_EQ(decode_failure(first33), "invalid length 33, expected struct StoredPreferences with 49 elements");
  json first4(array.begin(), array.begin() + 4);  // positions 3 and 4 have defaults, 5 does not
  // The reported length counts the four given positions plus defaulted position 4 before the
  // required position 5 is found missing.
  EXPECT_EQ(decode_failure(first4), "invalid length 5, expected struct StoredPreferences with 49 elements");
  // Even a null surplus element makes the array too long.
  json fifty = array;
  fifty.push_back(nullptr);
  EXPECT_EQ(decode_failure(fifty), "invalid length 50, expected fewer elements in array");
  // Confirms that the default record's decimal_separator is "period", unlike its missing-key
  // default "locale".
  EXPECT_EQ(defaults["decimal_separator"], "period");
}

TEST(StoredPreferences, UnknownKeysAreDroppedAndTextsSurviveARoundTrip) {
  json value = json::parse(kRequiredOnly);
  value["theme_v2"] = {{"nested", true}};
  // Mixes quotes, a backslash, control characters and non-ASCII text to check escaping both ways.
  value["accepted_terms_version"] = "2.3 \"beta\"\\\n\t\u0001 é ✓";
  value["main_window_width"] = 900;
  const auto decoded = decode_stored_preferences(value);
  const std::string compact = compact_json(decoded);
  EXPECT_EQ(compact.find("theme_v2"), std::string::npos);
  EXPECT_NE(compact.find(R"("accepted_terms_version":"2.3 \"beta\"\\\n\t\u0001 é ✓")"), std::string::npos);
  // main_window_height keeps its null and stays the last key.
  EXPECT_NE(compact.find(R"("main_window_width":900,"main_window_height":null})"), std::string::npos);
  // The pretty form must decode back to the same record, not only the compact form.
  EXPECT_EQ(decode_stored_preferences(json::parse(pretty_json(decoded))), decoded);
}

struct RuleCase {
  const char* what;
  std::function<void(StoredPreferences&)> change;
  // nullopt means the changed record is expected to pass validation.
  std::optional<std::string> message;
};

// Each case starts from a default-constructed record. The version, mode and theme rules have their
// own messages and run first, in that order; all other rules share one message. The cases pin the
// bounds: precision 2 to 256, decimal places -1 to 20, history limit up to 1000, grouping digits
// of at least 4, width 320 to 10000, height of at least 520, and terms text of at most 64 bytes.
TEST(StoredPreferences, ValidationRulesStopAtTheFirstFailure) {
  const std::string invalid = "Tallora settings contain an invalid value. Reset the affected section and try again.";
  const std::string version = "Tallora cannot read an unsupported settings version.";
  const std::string mode = "Tallora settings contain an unknown calculator mode.";
  const std::string theme = "Tallora settings contain an unknown theme.";
  const RuleCase cases[] = {
      {"version before mode", [](auto& p) { p.version = 6, p.mode = "Basic"; }, version},
      {"mode", [](auto& p) { p.mode = "Basic"; }, mode},
      {"mode before theme", [](auto& p) { p.mode = "x", p.theme = "x"; }, mode},
      {"theme before others", [](auto& p) { p.theme = "auto", p.precision = 1; }, theme},
      {"font theme", [](auto& p) { p.font_theme = "comic"; }, invalid},
      {"precision 1", [](auto& p) { p.precision = 1; }, invalid},
      {"precision 257", [](auto& p) { p.precision = 257; }, invalid},
      {"precision 2", [](auto& p) { p.precision = 2; }, std::nullopt},
      {"precision 256", [](auto& p) { p.precision = 256; }, std::nullopt},
      {"decimal places -2", [](auto& p) { p.decimal_places = -2; }, invalid},
      {"decimal places 21", [](auto& p) { p.decimal_places = 21; }, invalid},
      {"decimal places 0 and 20", [](auto& p) { p.decimal_places = 0, p.copy_decimal_places = 20; }, std::nullopt},
      {"copy decimal places -2", [](auto& p) { p.copy_decimal_places = -2; }, invalid},
      {"history limit 1000", [](auto& p) { p.history_limit = 1000; }, std::nullopt},
      {"history limit 1001", [](auto& p) { p.history_limit = 1001; }, invalid},
      {"grouping min digits 3", [](auto& p) { p.grouping_min_digits = 3; }, invalid},
      {"grouping min digits 5", [](auto& p) { p.grouping_min_digits = 5; }, std::nullopt},
      {"decimal separator space", [](auto& p) { p.decimal_separator = "space"; }, invalid},
      {"grouping separator thin space", [](auto& p) { p.grouping_separator = "thin-space"; }, std::nullopt},
      {"angle unit capitalised", [](auto& p) { p.angle_unit = "Degrees"; }, invalid},
      {"output format", [](auto& p) { p.output_format = "hex"; }, invalid},
      {"key sound style", [](auto& p) { p.key_sound_style = "keyboard-crisp"; }, std::nullopt},
      {"key sound volume", [](auto& p) { p.key_sound_volume = "loud"; }, invalid},
      {"motion", [](auto& p) { p.motion = "none"; }, invalid},
      {"copy policy", [](auto& p) { p.copy_policy = "exact"; }, invalid},
      {"parsing mode", [](auto& p) { p.parsing_mode = "loose"; }, invalid},
      {"any constants view", [](auto& p) { p.constants_view = "anything at all"; }, std::nullopt},
      {"width 319", [](auto& p) { p.main_window_width = 319; }, invalid},
      {"width 10001", [](auto& p) { p.main_window_width = 10001; }, invalid},
      {"width 320, height 10000", [](auto& p) { p.main_window_width = 320, p.main_window_height = 10000; },
       std::nullopt},
      {"width 10000, height 520", [](auto& p) { p.main_window_width = 10000, p.main_window_height = 520; },
       std::nullopt},
      {"height 519", [](auto& p) { p.main_window_height = 519; }, invalid},
      {"terms of 64 bytes", [](auto& p) { p.accepted_terms_version = std::string(64, 'v'); }, std::nullopt},
      {"terms of 65 bytes", [](auto& p) { p.accepted_terms_version = std::string(65, 'v'); }, invalid},
      {"terms of 22 three-byte characters",
       [](auto& p) {
         // 22 check marks of three UTF-8 bytes each make 66 bytes, so the limit is counted in
         // bytes, not characters.
         p.accepted_terms_version.clear();
         for (int i = 0; i < 22; ++i) p.accepted_terms_version += "\u2713";
       },
       invalid},
      {"shortcut", [](auto& p) { p.widget_shortcut = "Space"; }, invalid},
      {"locale", [](auto& p) { p.locale = "en_US"; }, invalid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StoredPreferences preferences;
    c.change(preferences);
    // validate returns the message itself, so the rule that fails first decides the expected text.
    EXPECT_EQ(preferences.validate(), c.message);
  }
}

// The schema the build exports for the pages against what decoding and validation do: every field's
// default, missing-key default and each value it says is admitted or, just past it, refused.
TEST(StoredPreferences, DescriptionSaysWhatDecodingAndValidationDo) {
  // Parsing compact_json gives plain json values that compare directly with the description's
  // defaults.
  const json defaults = json::parse(compact_json(StoredPreferences::defaults()));
  const json description = json::parse(describe_stored_preferences().dump());
  EXPECT_EQ(description["name"], "StoredPreferences");
  const json& fields = description["fields"];
  ASSERT_EQ(fields.size(), 49u);

  // Gives true when the record decodes and validates, false when validation refuses it, and
  // nullopt when decoding itself throws.
  const auto verdict = [&](const std::string& key, const json& value) -> std::optional<bool> {
    json record = defaults;
    record[key] = value;
    try {
      return decode_stored_preferences(record).validate() == std::nullopt;
    } catch (const DecodeError&) {
      return std::nullopt;  // beyond the field's type: decoding's business, not validation's
    }
  };
  // The ordered encoding supplies declared order, and position pairs each key with the
  // description's field at the same index.
  const nlohmann::ordered_json in_order = encode_stored_preferences(StoredPreferences::defaults());
  std::size_t position = 0;
  for (auto it = in_order.begin(); it != in_order.end(); ++it, ++position) {
    const json& field = fields[position];
    const std::string key = field["key"];
    SCOPED_TRACE(key);
    EXPECT_EQ(key, it.key());  // both in declared order
    EXPECT_EQ(field["default"], defaults[key]);

    json without = defaults;
    without.erase(key);
    // A required field's absence must be a decode error naming it, and such a field carries no
    // "missing" entry. Otherwise the value decoded from the absent key must equal that entry.
    if (field["required"] == true) {
      EXPECT_EQ(decode_failure(without), "missing field `" + key + "`");
      EXPECT_FALSE(field.contains("missing"));
    } else {
      EXPECT_EQ(json::parse(compact_json(decode_stored_preferences(without)))[key], field["missing"]);
    }
    // A field marked nullable must accept null through both decoding and validation.
    if (field["nullable"] == true) {
      EXPECT_EQ(verdict(key, nullptr), true);
    }

    const json& admits = field["admits"];
    std::vector<std::pair<json, bool>> probes;
    // Each listed text must be admitted, while the same text with "x" appended, and the empty
    // text, must be refused.
    if (admits["kind"] == "texts") {
      for (const json& text : admits["values"]) {
        probes.emplace_back(text, true);
        probes.emplace_back(text.get<std::string>() + "x", false);
        probes.emplace_back("", false);
      }
    } else if (admits["kind"] == "integers") {
      // Each value named and each end of the range, with their neighbours on both sides.
      const bool ranged = admits.contains("minimum");
      std::vector<std::int64_t> named = admits["values"];
      if (ranged) named.insert(named.end(), {admits["minimum"], admits["maximum"]});
      const auto described = [&](std::int64_t n) {
        return std::find(named.begin(), named.end(), n) != named.end() ||
               (ranged && n >= admits["minimum"] && n <= admits["maximum"]);
      };
      for (const std::int64_t n : named) {
        for (const std::int64_t probe : {n - 1, n, n + 1}) probes.emplace_back(probe, described(probe));
      }
    } else if (admits["kind"] == "bytes") {
      // The longest admitted text and one byte more.
      const std::size_t maximum = admits["maximum"];
      probes = {{std::string(maximum, 'v'), true}, {std::string(maximum + 1, 'v'), false}};
    } else if (admits["kind"] == "test") {
      // Only the two named text checks are expected. Each gets a valid sample, a near miss and the
      // empty text.
      const bool locale = admits["name"] == "locale-choice";
      ASSERT_TRUE(locale || admits["name"] == "shortcut-text");
      probes = {{locale ? "de-CH" : "Alt+K", true}, {locale ? "de_CH" : "Alt++K", false}, {"", false}};
    } else {
      ASSERT_EQ(admits["kind"], "any");
      // An unrestricted boolean must take both values, and any other unrestricted field must take
      // arbitrary text.
      probes = field["type"] == "boolean" ? std::vector<std::pair<json, bool>>{{true, true}, {false, true}}
                                          : std::vector<std::pair<json, bool>>{{"anything at all", true}};
    }
    for (const auto& [value, admitted] : probes) {
      SCOPED_TRACE(value.dump());
      const std::optional<bool> valid = verdict(key, value);
      // A probe the field's type cannot hold, such as a negative number for an unsigned field,
      // fails to decode, and that is only acceptable for a value the description refuses.
      if (valid) {
        EXPECT_EQ(*valid, admitted);
      } else {
        EXPECT_FALSE(admitted) << "an admitted value the field's type cannot hold";
      }
    }
  }
  // Confirms that the encoding and the description list the same number of fields.
  EXPECT_EQ(position, fields.size());
}

TEST(StoredPreferences, ShortcutText) {
  // The cases show: pieces are joined by '+' with no empty piece and at least one modifier before
  // the key. The key piece may be a letter or number from any script, but not a symbol, a lone
  // combining mark, a space or invalid UTF-8. The text is at most 64 bytes.
  const std::pair<std::string, bool> cases[] = {
      {"CmdOrCtrl+Shift+Space", true},
      {"Alt+\xC3\x84", true},  // A with diaeresis as the key piece
      {"a+b", true},
      {"Ctrl+F12", true},
      {"Ctrl+\xD9\xA3", true},      // Arabic-Indic digit three
      {"Ctrl+\xE2\x85\xA7", true},  // Roman numeral eight, a letter-like number
      {"Space", false},
      {"Ctrl++A", false},
      {"+Ctrl+A", false},
      {"Ctrl+A+", false},
      {"+", false},
      {"", false},
      {"Ctrl+-", false},
      {"Ctrl+Shift Space", false},
      {"Ctrl+\xE2\x82\xAC", false},          // euro sign: a symbol
      {"Ctrl+\xCC\x81", false},              // combining acute accent on its own is no letter
      {"Ctrl+\xFF", false},                  // not UTF-8
      {"A+" + std::string(62, 'B'), true},   // 64 bytes
      {"A+" + std::string(63, 'B'), false},  // 65 bytes
  };
  for (const auto& [text, valid] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(is_valid_shortcut_text(text), valid);
  }
}

TEST(StoredPreferences, LocaleChoice) {
  // The cases show: 2 to 35 characters of ASCII letters, digits and hyphens. A single character,
  // underscores, spaces and non-ASCII letters are refused.
  const std::pair<std::string, bool> cases[] = {
      {"system", true},
      {"en-US", true},
      {"de-DE", true},
      {"SYSTEM", true},
      {"zh-Hant-TW", true},
      {"x1", true},
      {"e", false},
      {"en_US", false},
      {"en US", false},
      {"", false},
      {std::string(35, 'a'), true},
      {std::string(36, 'a'), false},
      {"fr-\xC3\xA9", false},
  };
  for (const auto& [text, valid] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(is_valid_locale_choice(text), valid);
  }
}

}  // namespace
}  // namespace tallora::service
