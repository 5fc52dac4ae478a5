// The catalog of scientific constants: exact values in SI units with the texts the constants browser shows.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "tallora-core/dimension.hpp"

namespace tallora {

/// A list of at most N items, fixed at compile time (the short lists of a catalog record).
template <class T, std::size_t N>
class StaticList {
public:
  constexpr StaticList() = default;
  constexpr StaticList(std::initializer_list<T> items) {
    if (items.size() > N) throw "StaticList: too many items";  // a compile error in a constant table
    for (const T& item : items) items_[size_++] = item;
  }

  constexpr std::size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }
  constexpr const T& operator[](std::size_t i) const { return items_[i]; }
  constexpr const T* begin() const { return items_.data(); }
  constexpr const T* end() const { return items_.data() + size_; }

private:
  std::array<T, N> items_{};
  std::size_t size_ = 0;
};

/// One event in the history of a constant.
struct ConstantHistoryEntry {
  /// A year, or two years joined by "–".
  std::string_view year;
  /// "standardized", "introduced", "first measured", "named" or "identified".
  std::string_view event;
  /// One sentence of prose.
  std::string_view fact;
  std::string_view people_or_organization;
  /// The reference for the fact, and the address of its page.
  std::string_view source;
  std::string_view source_url;
};

/// One record of the catalog. The texts are listed to the pages in the order of the fields
/// below; `si_dimension` is the engine's own and is not listed.
struct ScientificConstant {
  /// "_" and a short ASCII name: the name used in expressions (case-sensitive).
  std::string_view identifier;
  /// The conventional symbol, Unicode ("ℏ", "μ₀", "R∞").
  std::string_view symbol;
  std::string_view name;
  /// "relativity", "gravitation", "quantum", "electromagnetism", "thermodynamics",
  /// "chemistry", "particle", "atomic" or "engineering".
  std::string_view category;
  /// Lower-case search words.
  StaticList<std::string_view, 6> tags;
  StaticList<std::string_view, 4> aliases;
  /// The value in SI units as a decimal literal; the engine reads it as an exact rational.
  std::string_view value;
  /// The SI unit as display text ("m·s⁻¹"); empty for a dimensionless constant.
  std::string_view unit;
  /// The dimension over L, M, T, I, Θ, N as display text; "1" when dimensionless.
  std::string_view dimension;
  /// One sentence: what the constant is.
  std::string_view explanation;
  /// One sentence: where it matters.
  std::string_view relevance;
  /// "exact" (fixed by definition) or "measured".
  std::string_view status;
  /// Standard uncertainty written like the value, then the unit; none when exact.
  std::optional<std::string_view> uncertainty;
  std::string_view source;
  std::string_view source_url;
  /// The edition of the source.
  std::string_view source_vintage;
  StaticList<ConstantHistoryEntry, 2> history;
  /// Identifiers of other records of the catalog.
  StaticList<std::string_view, 4> related;
  /// The dimension the constant carries in expressions when constants carry units.
  Dimension si_dimension;
};

/// Version of the catalog's data.
inline constexpr std::string_view SCIENTIFIC_CONSTANTS_VERSION = "2022.1";

/// The catalog, in listing order.
extern const std::array<ScientificConstant, 19> SCIENTIFIC_CONSTANTS;

/// The record whose identifier equals `identifier` exactly ("_c", not "c"), or nullptr.
const ScientificConstant* scientific_constant(std::string_view identifier);

}  // namespace tallora
