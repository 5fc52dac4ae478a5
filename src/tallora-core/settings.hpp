// The engine's parameter records: how to read and compute, and how to write results.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tallora {

enum class AngleUnit : std::uint8_t { Degrees, Radians, Gradians };
enum class RoundingMode : std::uint8_t { HalfEven, HalfUp, TowardZero };
enum class OutputFormat : std::uint8_t {
  Automatic,
  Fixed,
  Scientific,
  Engineering,
  Si,
  Fraction,
  MixedFraction,
  Percentage,
};
enum class GroupingStyle : std::uint8_t { Standard, Indian };
enum class ParsingMode : std::uint8_t { Auto, Strict, Implicit };

struct LocaleSettings {
  /// Locale tag as the page resolved it; carried and compared, never interpreted.
  std::string tag;
  /// One Unicode scalar value each.
  char32_t decimal_separator = U'.';
  char32_t grouping_separator = U',';

  friend bool operator==(const LocaleSettings&, const LocaleSettings&) = default;
};

struct CalculationSettings {
  /// Significant decimal digits; 0 means automatic.
  std::uint16_t precision = 0;
  bool complex_mode = false;
  ParsingMode parsing_mode = ParsingMode::Auto;
  AngleUnit angle_unit = AngleUnit::Radians;
  /// Read the locale's separators inside numbers; when off "." is the only decimal point.
  bool decimal_input = false;
  LocaleSettings locale;
  bool constants_carry_units = false;

  friend bool operator==(const CalculationSettings&, const CalculationSettings&) = default;
};

struct DisplaySettings {
  /// Significant digits shown; 0 means automatic.
  std::uint16_t precision = 0;
  RoundingMode rounding_mode = RoundingMode::HalfEven;
  OutputFormat output_format = OutputFormat::Automatic;
  LocaleSettings locale;
  bool grouping = false;
  GroupingStyle grouping_style = GroupingStyle::Standard;
  std::uint8_t grouping_min_digits = 4;
  std::optional<std::uint8_t> decimal_places;
  std::optional<std::uint8_t> copy_decimal_places;
  bool trailing_zeros = false;

  friend bool operator==(const DisplaySettings&, const DisplaySettings&) = default;
};

}  // namespace tallora
