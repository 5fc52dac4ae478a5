// Calculation settings drawn from the fuzzer's bytes.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdio>
#include <string_view>

#include "tallora-core/settings.hpp"

namespace tallora::fuzz {

inline CalculationSettings draw_settings(FuzzedDataProvider& in) {
  CalculationSettings s;
  // Precisions stay moderate: the largest ones are legitimately slow, not faults.
  constexpr std::array<std::uint16_t, 6> precisions = {0, 1, 2, 16, 50, 256};
  s.precision = in.PickValueInArray(precisions);
  s.complex_mode = in.ConsumeBool();
  s.parsing_mode = static_cast<ParsingMode>(in.ConsumeIntegralInRange<int>(0, 2));
  s.angle_unit = static_cast<AngleUnit>(in.ConsumeIntegralInRange<int>(0, 2));
  s.constants_carry_units = in.ConsumeBool();
  s.decimal_input = in.ConsumeBool();
  if (s.decimal_input) {
    // Usual pairs, and any scalar (or no scalar at all) for the odd cases.
    constexpr std::array<std::array<char32_t, 2>, 6> pairs = {{
        {U'.', U','},
        {U',', U'.'},
        {U'.', U'\u00A0'},
        {U',', U'\u202F'},
        {U'.', U'\u2019'},
        {U'.', U'\''},
    }};
    if (in.ConsumeBool()) {
      const auto pair = in.PickValueInArray(pairs);
      s.locale.decimal_separator = pair[0];
      s.locale.grouping_separator = pair[1];
    } else {
      s.locale.decimal_separator = in.ConsumeIntegral<char32_t>();
      s.locale.grouping_separator = in.ConsumeIntegral<char32_t>();
    }
  }
  return s;
}

/// Writes the settings and the text to standard error.
inline void echo(const CalculationSettings& s, std::string_view text) {
  std::fprintf(stderr,
               "precision %u, complex %d, parsing %d, angle %d, units %d, decimal input %d (U+%04X, U+%04X)\n"
               "text (%zu bytes): %.*s\n",
               unsigned{s.precision}, s.complex_mode, int(s.parsing_mode), int(s.angle_unit), s.constants_carry_units,
               s.decimal_input, unsigned(s.locale.decimal_separator), unsigned(s.locale.grouping_separator),
               text.size(), int(text.size()), text.data());
}

}  // namespace tallora::fuzz
