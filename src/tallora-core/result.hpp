// The record of one calculation result: canonical, displayed and copy texts, exact and rounded flags.
#pragma once

#include <string>

#include "tallora-core/settings.hpp"
#include "tallora-core/value.hpp"

namespace tallora {

/// What the pages show and keep of one value (`Value::result`).
struct CalculationResponse {
  /// Exact text of the value in SI base units, in the syntax of the expression language.
  std::string canonical_text;
  /// The value as the display settings ask, in its display unit.
  std::string displayed_text;
  /// A plain, locale-neutral decimal without unit, for the clipboard.
  std::string copy_text;
  /// Both parts are exact rationals.
  bool exact = false;
  /// The displayed text may not be the exact value.
  bool rounded = false;

  friend bool operator==(const CalculationResponse&, const CalculationResponse&) = default;
};

}  // namespace tallora
