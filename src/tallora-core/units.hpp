// The unit names of the expression language, each with its SI dimension and exact factor.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "tallora-core/dimension.hpp"

namespace tallora {

struct UnitDefinition {
  std::string_view name;
  Dimension dimension;
  /// One unit in SI base units is factor_num / factor_den.
  std::uint64_t factor_num;
  std::uint64_t factor_den;
  /// Zero point in kelvin (K = factor * value + offset); non-zero only for the temperature scales.
  std::int64_t offset_num;
  std::uint64_t offset_den;

  constexpr bool is_affine() const { return offset_num != 0; }
};

namespace detail {
constexpr Dimension L = Dimension::of(1);
constexpr Dimension M = Dimension::of(0, 1);
constexpr Dimension T = Dimension::of(0, 0, 1);
constexpr Dimension I = Dimension::of(0, 0, 0, 1);
constexpr Dimension K = Dimension::of(0, 0, 0, 0, 1);
constexpr Dimension N = Dimension::of(0, 0, 0, 0, 0, 1);
constexpr Dimension J = Dimension::of(0, 0, 0, 0, 0, 0, 1);
constexpr Dimension B = Dimension::of(0, 0, 0, 0, 0, 0, 0, 1);
}  // namespace detail

// clang-format off
inline constexpr std::array<UnitDefinition, 54> UNITS = {{
    //  name     dimension (m, kg, s, A, K, mol, cd, B)        factor                       offset
    {"mm",    detail::L,                       1,                 1000,          0,     1},
    {"cm",    detail::L,                       1,                 100,           0,     1},
    {"m",     detail::L,                       1,                 1,             0,     1},
    {"km",    detail::L,                       1000,              1,             0,     1},
    {"in",    detail::L,                       127,               5000,          0,     1},
    {"ft",    detail::L,                       381,               1250,          0,     1},
    {"yd",    detail::L,                       1143,              1250,          0,     1},
    {"mi",    detail::L,                       201168,            125,           0,     1},
    {"nmi",   detail::L,                       1852,              1,             0,     1},
    {"mg",    detail::M,                       1,                 1000000,       0,     1},
    {"g",     detail::M,                       1,                 1000,          0,     1},
    {"kg",    detail::M,                       1,                 1,             0,     1},
    {"t",     detail::M,                       1000,              1,             0,     1},
    {"oz",    detail::M,                       45359237,          1600000000,    0,     1},
    {"lb",    detail::M,                       45359237,          100000000,     0,     1},
    {"st",    detail::M,                       635029318,         100000000,     0,     1},
    {"ms",    detail::T,                       1,                 1000,          0,     1},
    {"s",     detail::T,                       1,                 1,             0,     1},
    {"min",   detail::T,                       60,                1,             0,     1},
    {"h",     detail::T,                       3600,              1,             0,     1},
    {"day",   detail::T,                       86400,             1,             0,     1},
    {"week",  detail::T,                       604800,            1,             0,     1},
    {"A",     detail::I,                       1,                 1,             0,     1},
    {"mol",   detail::N,                       1,                 1,             0,     1},
    {"cd",    detail::J,                       1,                 1,             0,     1},
    {"K",     detail::K,                       1,                 1,             0,     1},
    {"C",     detail::K,                       1,                 1,             27315, 100},
    {"F",     detail::K,                       5,                 9,             45967, 180},
    {"Hz",    Dimension::of(0, 0, -1),         1,                 1,             0,     1},
    {"N",     Dimension::of(1, 1, -2),         1,                 1,             0,     1},
    {"Pa",    Dimension::of(-1, 1, -2),        1,                 1,             0,     1},
    {"J",     Dimension::of(2, 1, -2),         1,                 1,             0,     1},
    {"W",     Dimension::of(2, 1, -3),         1,                 1,             0,     1},
    {"Coul",  Dimension::of(0, 0, 1, 1),       1,                 1,             0,     1},
    {"V",     Dimension::of(2, 1, -3, -1),     1,                 1,             0,     1},
    {"ohm",   Dimension::of(2, 1, -3, -2),     1,                 1,             0,     1},
    {"S",     Dimension::of(-2, -1, 3, 2),     1,                 1,             0,     1},
    {"farad", Dimension::of(-2, -1, 4, 2),     1,                 1,             0,     1},
    {"Wb",    Dimension::of(2, 1, -2, -1),     1,                 1,             0,     1},
    {"T",     Dimension::of(0, 1, -2, -1),     1,                 1,             0,     1},
    {"H",     Dimension::of(2, 1, -2, -2),     1,                 1,             0,     1},
    {"lm",    detail::J,                       1,                 1,             0,     1},
    {"lx",    Dimension::of(-2, 0, 0, 0, 0, 0, 1), 1,             1,             0,     1},
    {"kat",   Dimension::of(0, 0, -1, 0, 0, 1), 1,                1,             0,     1},
    {"bit",   detail::B,                       1,                 8,             0,     1},
    {"B",     detail::B,                       1,                 1,             0,     1},
    {"kB",    detail::B,                       1000,              1,             0,     1},
    {"MB",    detail::B,                       1000000,           1,             0,     1},
    {"GB",    detail::B,                       1000000000,        1,             0,     1},
    {"TB",    detail::B,                       1000000000000,     1,             0,     1},
    {"KiB",   detail::B,                       1024,              1,             0,     1},
    {"MiB",   detail::B,                       1048576,           1,             0,     1},
    {"GiB",   detail::B,                       1073741824,        1,             0,     1},
    {"TiB",   detail::B,                       1099511627776,     1,             0,     1},
}};
// clang-format on

/// The row with exactly this name (case-sensitive), or nullptr.
constexpr const UnitDefinition* unit_by_name(std::string_view name) {
  if (name.empty()) return nullptr;
  // Names are looked up for every name in an expression: the first letter rules most rows out.
  for (const auto& u : UNITS)
    if (u.name.front() == name.front() && u.name == name) return &u;
  return nullptr;
}

}  // namespace tallora
