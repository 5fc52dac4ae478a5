// The engine's settings records and enumerations as they arrive in the pages' JSON arguments.
#pragma once

#include <array>
#include <string_view>

#include <nlohmann/json.hpp>

#include "service/json_reader.hpp"
#include "service/json_writer.hpp"
#include "tallora-core/settings.hpp"

namespace tallora::service {

template <>
struct EnumNames<AngleUnit> {
  static constexpr std::array<std::string_view, 3> names{"degrees", "radians", "gradians"};
};
template <>
struct EnumNames<RoundingMode> {
  static constexpr std::array<std::string_view, 3> names{"half-even", "half-up", "toward-zero"};
};
template <>
struct EnumNames<OutputFormat> {
  static constexpr std::array<std::string_view, 8> names{"automatic", "fixed",    "scientific",     "engineering",
                                                         "si",        "fraction", "mixed-fraction", "percentage"};
};
template <>
struct EnumNames<GroupingStyle> {
  static constexpr std::array<std::string_view, 2> names{"standard", "indian"};
};
template <>
struct EnumNames<ParsingMode> {
  static constexpr std::array<std::string_view, 3> names{"auto", "strict", "implicit"};
};

/// Decode one record from a JSON object or array; throw `DecodeError` with the reader's message.
/// The value checks beyond the field types (precision range, distinct separators) are the
/// commands' business, not the decoder's.
LocaleSettings decode_locale_settings(const nlohmann::json& value);
CalculationSettings decode_calculation_settings(const nlohmann::json& value);
DisplaySettings decode_display_settings(const nlohmann::json& value);

template <>
struct JsonRead<LocaleSettings> {
  static LocaleSettings read(const nlohmann::json& v) { return decode_locale_settings(v); }
};
template <>
struct JsonRead<CalculationSettings> {
  static CalculationSettings read(const nlohmann::json& v) { return decode_calculation_settings(v); }
};
template <>
struct JsonRead<DisplaySettings> {
  static DisplaySettings read(const nlohmann::json& v) { return decode_display_settings(v); }
};

/// The records as JSON objects with their keys in declared order.
nlohmann::ordered_json encode_locale_settings(const LocaleSettings& settings);
nlohmann::ordered_json encode_calculation_settings(const CalculationSettings& settings);
nlohmann::ordered_json encode_display_settings(const DisplaySettings& settings);

template <>
struct JsonWrite<LocaleSettings> {
  static nlohmann::ordered_json write(const LocaleSettings& v) { return encode_locale_settings(v); }
};

}  // namespace tallora::service
