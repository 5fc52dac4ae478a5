/*
 * Checks how calculation, display and locale settings records are decoded from JSON, and how
 * command arguments wrap those decoders. Each test builds a complete valid record with
 * calculation() or display(), patches the keys under test, and then either reads the decoded
 * fields or compares the exact DecodeError text caught by failure_of. Records are accepted as
 * objects, where unknown keys are skipped and some missing keys take defaults, or as arrays read
 * by position. Enumerations accept a wire string or a one-key map. required_argument and
 * optional_argument put a command and argument frame around the same decoders.
 */
#include "service/settings_wire.hpp"

#include <gtest/gtest.h>

#include "service/command_args.hpp"

namespace tallora::service {
namespace {

using nlohmann::json;

// Shared by both record builders and by the array-form cases; its separators decode to U'.' and
// U','.
const char* const kLocale = R"({"tag":"en-US","decimal_separator":".","grouping_separator":","})";

// Sets each key of `patch` in `base`; an object given for "locale" changes only its own keys.
json patched(json base, std::string_view patch) {
  // json::parse throws on malformed text, so every override string in this file must be valid
  // JSON.
  const json changes = json::parse(patch);
  for (const auto& [key, value] : changes.items()) {
    // Merging into "locale" lets a case such as {"locale":{"decimal_separator":""}} keep the valid
    // tag and grouping separator, so the error can only come from the one key under test.
    if (key == "locale" && value.is_object()) {
      for (const auto& [inner, inner_value] : value.items()) base[key][inner] = inner_value;
    } else {
      // A non-object locale, such as 7 or a two-element array, replaces the whole locale value;
      // the type and length failures below depend on this.
      base[key] = value;
    }
  }
  return base;
}

// Holds the six calculation keys without constants_carry_units, so the record on its own already
// exercises that key's missing-key default of false.
json calculation(std::string_view overrides = "{}") {
  json value = json::parse(R"({"precision":20,"complex_mode":false,"parsing_mode":"auto","angle_unit":"radians",
                                "decimal_input":false,"locale":)" +
                           std::string(kLocale) + "}");
  return patched(std::move(value), overrides);
}

// Leaves out grouping_style, grouping_min_digits, decimal_places and copy_decimal_places, so an
// unpatched record decodes them from their missing-key defaults.
json display(std::string_view overrides = "{}") {
  json value = json::parse(R"({"precision":20,"rounding_mode":"half-even","output_format":"automatic",
                                "grouping":true,"trailing_zeros":false,"locale":)" +
                           std::string(kLocale) + "}");
  return patched(std::move(value), overrides);
}

// Returns the message of the first DecodeError, or the sentinel "(decoded)" when decoding
// succeeds, so an unexpected success shows up as a message mismatch. Exceptions of other types are
// not caught and end the test.
std::string failure_of(auto decode, const json& value) {
  try {
    decode(value);
  } catch (const DecodeError& error) {
    return error.what();
  }
  return "(decoded)";
}

// Each template instance is wrapped in a plain function so it fits the function-pointer member of
// FailureCase.
std::string calc_failure(const json& value) { return failure_of(decode_calculation_settings, value); }
std::string display_failure(const json& value) { return failure_of(decode_display_settings, value); }

// Every field gets a value other than its usual one, so a field read from the wrong key or
// position would be caught.
TEST(SettingsWire, CalculationObjectDecodesEveryField) {
  const auto settings = decode_calculation_settings(calculation(
      R"({"precision":1,"complex_mode":true,"parsing_mode":"implicit","angle_unit":"gradians","decimal_input":true,
          "constants_carry_units":true})"));
  EXPECT_EQ(settings.precision, 1);  // the range check belongs to the command
  EXPECT_TRUE(settings.complex_mode);
  EXPECT_EQ(settings.parsing_mode, ParsingMode::Implicit);
  EXPECT_EQ(settings.angle_unit, AngleUnit::Gradians);
  EXPECT_TRUE(settings.decimal_input);
  // The separators are compared as char32_t values, not as strings.
  EXPECT_EQ(settings.locale, (LocaleSettings{"en-US", U'.', U','}));
  EXPECT_TRUE(settings.constants_carry_units);
}

TEST(SettingsWire, MissingKeysWithDefaults) {
  json calc = calculation(R"({"constants_carry_units":true})");
  // Adding and then erasing the key leaves a record that lacks constants_carry_units outright.
  calc.erase("constants_carry_units");
  EXPECT_FALSE(decode_calculation_settings(calc).constants_carry_units);

  // With the four keys absent, the decoded defaults are Standard grouping, a minimum of 4 digits,
  // and no fixed decimal places for either output.
  const auto shown = decode_display_settings(display());
  EXPECT_EQ(shown.grouping_style, GroupingStyle::Standard);
  EXPECT_EQ(shown.grouping_min_digits, 4);
  EXPECT_EQ(shown.decimal_places, std::nullopt);
  EXPECT_EQ(shown.copy_decimal_places, std::nullopt);

  // Values 0 and 255 are the two ends of a u8, and 0 must decode as a present value, not as the
  // absent nullopt.
  const auto explicit_values = decode_display_settings(
      display(R"({"grouping_style":"indian","grouping_min_digits":5,"decimal_places":0,"copy_decimal_places":255})"));
  EXPECT_EQ(explicit_values.grouping_style, GroupingStyle::Indian);
  EXPECT_EQ(explicit_values.grouping_min_digits, 5);
  EXPECT_EQ(explicit_values.decimal_places, std::optional<std::uint8_t>(0));
  EXPECT_EQ(explicit_values.copy_decimal_places, std::optional<std::uint8_t>(255));
}

// Key matching is case-sensitive: "Precision" with a string value is skipped as an unknown key
// rather than reported as a bad precision, so both records decode equal.
TEST(SettingsWire, UnknownKeysAreSkippedWhateverTheirValue) {
  EXPECT_EQ(decode_calculation_settings(calculation(R"({"theme":{"deep":[1,2,{"x":null}]},"Precision":"x"})")),
            decode_calculation_settings(calculation()));
}

// A separator must be exactly one Unicode scalar value, however many UTF-8 bytes it takes. The
// later array-form locale lists tag, decimal separator and grouping separator in that order.
TEST(SettingsWire, SeparatorsAreOneScalarValueNotOneByte) {
  const auto locale = decode_locale_settings(
      json::parse(R"({"tag":"fr-FR","decimal_separator":"\u2019","grouping_separator":"\u202f"})"));
  EXPECT_EQ(locale.decimal_separator, U'\u2019');
  EXPECT_EQ(locale.grouping_separator, U'\u202F');
  // A scalar value outside the basic plane is still one character.
  EXPECT_EQ(decode_locale_settings(json::parse(R"(["x","\ud83d\ude00","'"])")).decimal_separator, U'\U0001F600');
}

// In the map form the single key names the variant and its value must be null. from_name matches
// the exact lowercase wire text, so "Auto" gives nullopt, and wire_name maps back to the
// hyphenated lowercase names.
TEST(SettingsWire, EnumerationsTakeTheWireStringOrTheOneKeyMapForm) {
  EXPECT_EQ(decode_calculation_settings(calculation(R"({"angle_unit":{"degrees":null}})")).angle_unit,
            AngleUnit::Degrees);
  EXPECT_EQ(from_name<OutputFormat>("mixed-fraction"), OutputFormat::MixedFraction);
  EXPECT_EQ(from_name<RoundingMode>("toward-zero"), RoundingMode::TowardZero);
  EXPECT_EQ(from_name<ParsingMode>("Auto"), std::nullopt);
  EXPECT_EQ(wire_name(OutputFormat::Si), "si");
  EXPECT_EQ(wire_name(GroupingStyle::Indian), "indian");
}

// Calculation positions are precision, complex_mode, parsing_mode, angle_unit, decimal_input and
// locale, plus an optional seventh, constants_carry_units. Display positions are precision,
// rounding_mode, output_format, locale, grouping, grouping_style, grouping_min_digits,
// decimal_places, copy_decimal_places and trailing_zeros.
TEST(SettingsWire, ArrayFormTakesFieldsByPosition) {
  const json calc = json::parse(std::string(R"([7,true,"strict","degrees",false,)") + kLocale + "]");
  const auto six = decode_calculation_settings(calc);
  EXPECT_EQ(six.precision, 7);
  EXPECT_EQ(six.parsing_mode, ParsingMode::Strict);
  EXPECT_FALSE(six.constants_carry_units);
  json seven = calc;
  seven.push_back(true);
  EXPECT_TRUE(decode_calculation_settings(seven).constants_carry_units);

  const json shown =
      json::parse(std::string(R"([0,"half-up","fraction",)") + kLocale + R"(,false,"indian",5,null,3,true])");
  const auto settings = decode_display_settings(shown);
  EXPECT_EQ(settings.rounding_mode, RoundingMode::HalfUp);
  EXPECT_EQ(settings.output_format, OutputFormat::Fraction);
  // In array form a null in an optional position decodes as absent.
  EXPECT_EQ(settings.decimal_places, std::nullopt);
  EXPECT_EQ(settings.copy_decimal_places, std::optional<std::uint8_t>(3));
  EXPECT_TRUE(settings.trailing_zeros);
}

struct FailureCase {
  const char* what;
  std::string (*decode)(const json&);
  json value;
  const char* message;
};

TEST(SettingsWire, FailureMessages) {
  const std::string locale = kLocale;
  // Covers number and boolean types, the variant forms, separator text and the whole-record
  // shapes. Reading the cases: a whole-valued float such as 20.0 is still refused for an integer
  // field. When several keys are missing, the first in declared order is named. When several
  // present keys are bad, the first in the json object's sorted key order is reported, so "locale"
  // beats "precision". For a short array, the reported length counts given and defaulted positions
  // up to the first required one that is missing: five given display elements plus four defaulted
  // give 9. A bad element is reported before a surplus length.
  const FailureCase cases[] = {
      {"string for u16", calc_failure, calculation(R"({"precision":"x"})"), "invalid type: string \"x\", expected u16"},
      {"whole float", calc_failure, calculation(R"({"precision":20.0})"),
       "invalid type: floating point `20`, expected u16"},
      {"fraction", calc_failure, calculation(R"({"precision":0.5})"),
       "invalid type: floating point `0.5`, expected u16"},
      {"huge float", calc_failure, calculation(R"({"precision":1e21})"),
       "invalid type: floating point `1000000000000000000000`, expected u16"},
      {"out of range", calc_failure, calculation(R"({"precision":70000})"),
       "invalid value: integer `70000`, expected u16"},
      {"negative", calc_failure, calculation(R"({"precision":-1})"), "invalid value: integer `-1`, expected u16"},
      {"null boolean", calc_failure, calculation(R"({"complex_mode":null})"), "invalid type: null, expected a boolean"},
      {"number boolean", calc_failure, calculation(R"({"decimal_input":1})"),
       "invalid type: integer `1`, expected a boolean"},
      {"variant case", calc_failure, calculation(R"({"angle_unit":"Degrees"})"),
       "unknown variant `Degrees`, expected one of `degrees`, `radians`, `gradians`"},
      {"variant map value", calc_failure, calculation(R"({"angle_unit":{"degrees":true}})"),
       "invalid type: boolean `true`, expected unit"},
      {"variant map unknown", calc_failure, calculation(R"({"angle_unit":{"turns":null}})"),
       "unknown variant `turns`, expected one of `degrees`, `radians`, `gradians`"},
      {"variant empty map", calc_failure, calculation(R"({"parsing_mode":{}})"),
       "invalid value: map, expected map with a single key"},
      {"variant two keys", calc_failure, calculation(R"({"parsing_mode":{"auto":null,"strict":null}})"),
       "invalid value: map, expected map with a single key"},
      {"variant number", calc_failure, calculation(R"({"parsing_mode":3})"),
       "invalid type: integer `3`, expected string or map"},
      {"variant sequence", calc_failure, calculation(R"({"parsing_mode":["auto"]})"),
       "invalid type: sequence, expected string or map"},
      {"two variants", display_failure, display(R"({"grouping_style":"metric"})"),
       "unknown variant `metric`, expected `standard` or `indian`"},
      {"eight variants", display_failure, display(R"({"output_format":"hex"})"),
       "unknown variant `hex`, expected one of `automatic`, `fixed`, `scientific`, `engineering`, `si`, "
       "`fraction`, `mixed-fraction`, `percentage`"},
      {"empty separator", calc_failure, calculation(R"({"locale":{"decimal_separator":""}})"),
       "invalid value: string \"\", expected a character"},
      {"two-character separator", calc_failure, calculation(R"({"locale":{"grouping_separator":"ab"}})"),
       "invalid value: string \"ab\", expected a character"},
      {"invisible separators shown escaped", calc_failure,
       calculation(R"({"locale":{"grouping_separator":"\u202f\"\n"}})"),
       "invalid value: string \"\\u{202f}\\\"\\n\", expected a character"},
      {"number separator", calc_failure, calculation(R"({"locale":{"decimal_separator":5}})"),
       "invalid type: integer `5`, expected a character"},
      {"number tag", calc_failure, calculation(R"({"locale":{"tag":false}})"),
       "invalid type: boolean `false`, expected a string"},
      {"short locale array", calc_failure, calculation(R"({"locale":["en-US","."]})"),
       "invalid length 2, expected struct LocaleSettings with 3 elements"},
      {"empty object", calc_failure, json::object(), "missing field `precision`"},
      {"first missing in declared order", calc_failure,
       json::parse(R"({"precision":2,"decimal_input":true,"parsing_mode":"auto"})"), "missing field `complex_mode`"},
      {"locale missing its separator", calc_failure,
       json::parse(R"([0,true,"auto","degrees",false,{"decimal_separator":",","tag":""}])"),
       "missing field `grouping_separator`"},
      {"record as string", calc_failure, json("x"), "invalid type: string \"x\", expected struct CalculationSettings"},
      {"record as null", calc_failure, json(nullptr), "invalid type: null, expected struct CalculationSettings"},
      {"record as number", display_failure, json(3), "invalid type: integer `3`, expected struct DisplaySettings"},
      {"locale as sequence member", display_failure, display(R"({"locale":7})"),
       "invalid type: integer `7`, expected struct LocaleSettings"},
      {"no trailing_zeros", display_failure,
       json::parse(R"({"precision":0,"rounding_mode":"half-up",
          "output_format":"fixed","grouping":false,"locale":)" +
                   locale + "}"),
       "missing field `trailing_zeros`"},
      {"first bad key in byte order wins", display_failure, display(R"({"precision":"x","locale":5})"),
       "invalid type: integer `5`, expected struct LocaleSettings"},
      {"u8 out of range", display_failure, display(R"({"grouping_min_digits":256})"),
       "invalid value: integer `256`, expected u8"},
      {"optional u8 of wrong type", display_failure, display(R"({"decimal_places":"2"})"),
       "invalid type: string \"2\", expected u8"},
      {"display array too short", display_failure, json::parse(R"([0,"half-even","fixed",)" + locale + ",true]"),
       "invalid length 9, expected struct DisplaySettings with 10 elements"},
      {"display array of nine", display_failure,
       json::parse(R"([0,"half-even","fixed",)" + locale + R"(,true,"standard",4,null,null])"),
       "invalid length 9, expected struct DisplaySettings with 10 elements"},
      {"calculation array too short", calc_failure, json::parse(R"([0,true,"auto","degrees",false])"),
       "invalid length 5, expected struct CalculationSettings with 7 elements"},
      {"empty array", calc_failure, json::array(),
       "invalid length 0, expected struct CalculationSettings with 7 elements"},
      {"calculation array too long", calc_failure,
       json::parse(R"([0,true,"auto","degrees",false,)" + locale + ",false,1]"),
       "invalid length 8, expected fewer elements in array"},
      {"array field failure before its length", calc_failure,
       json::parse(R"(["0",true,"auto","degrees",false,)" + locale + ",false,1]"),
       "invalid type: string \"0\", expected u16"},
  };
  // SCOPED_TRACE attaches the case label to any failing expectation, because every case runs
  // inside one loop.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.decode(c.value), c.message);
  }
}

// A missing key gets its own message, while decoder errors, including one for an explicit null,
// are passed through after the "invalid args `name` for command `command`: " prefix. Null is
// therefore handed to the decoder rather than treated as missing.
TEST(CommandArgs, MissingAndUndecodableArgumentsGiveTheShellsFrame) {
  const auto call = [](const json& args) -> std::string {
    try {
      required_argument(args, "evaluate_expression", "calculationSettings", decode_calculation_settings);
    } catch (const ArgumentError& error) {
      return error.what();
    }
    return "(decoded)";
  };
  EXPECT_EQ(call(json::object()),
            "invalid args `calculationSettings` for command `evaluate_expression`: command evaluate_expression "
            "missing required key calculationSettings");
  EXPECT_EQ(call(json::parse(R"({"calculationSettings":{}})")),
            "invalid args `calculationSettings` for command `evaluate_expression`: missing field `precision`");
  EXPECT_EQ(call(json::parse(R"({"calculationSettings":null})")),
            "invalid args `calculationSettings` for command `evaluate_expression`: invalid type: null, expected "
            "struct CalculationSettings");
  EXPECT_EQ(call(json::object({{"calculationSettings", calculation()}})), "(decoded)");
}

TEST(CommandArgs, OptionalArgumentMayBeMissingOrNull) {
  const auto text = [](const json& args) {
    // read_string is used as the decoder for the optional text argument.
    return optional_argument(args, "evaluate_expression", "lastResult", read_string);
  };
  // Both an absent key and an explicit null give nullopt, unlike required_argument. A value of the
  // wrong type still throws ArgumentError, not DecodeError.
  EXPECT_EQ(text(json::object()), std::nullopt);
  EXPECT_EQ(text(json::parse(R"({"lastResult":null})")), std::nullopt);
  EXPECT_EQ(text(json::parse(R"({"lastResult":"42"})")), std::optional<std::string>("42"));
  EXPECT_THROW(text(json::parse(R"({"lastResult":42})")), ArgumentError);
}

}  // namespace
}  // namespace tallora::service
