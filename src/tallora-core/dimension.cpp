#include "tallora-core/dimension.hpp"

#include <cstring>

#include "tallora-core/errors.hpp"

namespace tallora {

namespace {

std::int8_t checked_exponent(std::int64_t e) {
  if (e < -128 || e > 127) throw CalcError::dimension_overflow();
  return static_cast<std::int8_t>(e);
}

}  // namespace

Dimension Dimension::scaled(std::int32_t n) const {
  std::array<std::int8_t, count> out{};
  for (std::size_t i = 0; i < count; ++i) out[i] = checked_exponent(std::int64_t{exponents_[i]} * n);
  return Dimension(out);
}

Dimension Dimension::combined(const Dimension& other, int sign) const {
  // Products and quotients of plain numbers are the usual case; adding nothing cannot overflow.
  std::uint64_t other_bits = 0;
  static_assert(sizeof other_bits == sizeof other.exponents_);
  std::memcpy(&other_bits, other.exponents_.data(), sizeof other_bits);
  if (other_bits == 0) return *this;
  std::array<std::int8_t, count> out{};
  for (std::size_t i = 0; i < count; ++i)
    out[i] = checked_exponent(std::int64_t{exponents_[i]} + std::int64_t{sign} * other.exponents_[i]);
  return Dimension(out);
}

std::string Dimension::text() const {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    const int e = exponents_[i];
    if (e == 0) continue;
    if (!out.empty()) out += " \u00b7 ";
    out += symbols[i];
    if (e != 1) {
      out += '^';
      out += std::to_string(e);
    }
  }
  return out;
}

}  // namespace tallora
