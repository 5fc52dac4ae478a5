#include "service/settings_wire.hpp"

#include "service/record_codec.hpp"

namespace tallora::service {
namespace {

constexpr auto kLocaleSchema =
    make_schema<LocaleSettings>("LocaleSettings", required<&LocaleSettings::tag>("tag"),
                                required<&LocaleSettings::decimal_separator>("decimal_separator"),
                                required<&LocaleSettings::grouping_separator>("grouping_separator"));

constexpr auto kCalculationSchema = make_schema<CalculationSettings>(
    "CalculationSettings", required<&CalculationSettings::precision>("precision"),
    required<&CalculationSettings::complex_mode>("complex_mode"),
    required<&CalculationSettings::parsing_mode>("parsing_mode"),
    required<&CalculationSettings::angle_unit>("angle_unit"),
    required<&CalculationSettings::decimal_input>("decimal_input"), required<&CalculationSettings::locale>("locale"),
    defaults_to<&CalculationSettings::constants_carry_units, false>("constants_carry_units"));

constexpr auto kDisplaySchema = make_schema<DisplaySettings>(
    "DisplaySettings", required<&DisplaySettings::precision>("precision"),
    required<&DisplaySettings::rounding_mode>("rounding_mode"),
    required<&DisplaySettings::output_format>("output_format"), required<&DisplaySettings::locale>("locale"),
    required<&DisplaySettings::grouping>("grouping"),
    defaults_to<&DisplaySettings::grouping_style, GroupingStyle::Standard>("grouping_style"),
    defaults_to<&DisplaySettings::grouping_min_digits, std::uint8_t{4}>("grouping_min_digits"),
    defaults_empty<&DisplaySettings::decimal_places>("decimal_places"),
    defaults_empty<&DisplaySettings::copy_decimal_places>("copy_decimal_places"),
    required<&DisplaySettings::trailing_zeros>("trailing_zeros"));

}  // namespace

LocaleSettings decode_locale_settings(const nlohmann::json& value) { return decode_record(value, kLocaleSchema); }

CalculationSettings decode_calculation_settings(const nlohmann::json& value) {
  return decode_record(value, kCalculationSchema);
}

DisplaySettings decode_display_settings(const nlohmann::json& value) { return decode_record(value, kDisplaySchema); }

nlohmann::ordered_json encode_locale_settings(const LocaleSettings& settings) {
  return encode_record(settings, kLocaleSchema);
}

nlohmann::ordered_json encode_calculation_settings(const CalculationSettings& settings) {
  return encode_record(settings, kCalculationSchema);
}

nlohmann::ordered_json encode_display_settings(const DisplaySettings& settings) {
  return encode_record(settings, kDisplaySchema);
}

}  // namespace tallora::service
