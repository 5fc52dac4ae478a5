// The physical dimension of a quantity: eight signed exponents over the SI base units and the byte.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tallora {

class Dimension {
public:
  static constexpr std::size_t count = 8;
  /// Base symbols in their fixed order; dimension texts list them in this order.
  static constexpr std::array<std::string_view, count> symbols = {"m", "kg", "s", "A", "K", "mol", "cd", "B"};

  constexpr Dimension() = default;
  constexpr explicit Dimension(std::array<std::int8_t, count> exponents) : exponents_(exponents) {}
  /// Exponents in the order m, kg, s, A, K, mol, cd, B.
  static constexpr Dimension of(std::int8_t m, std::int8_t kg = 0, std::int8_t s = 0, std::int8_t a = 0,
                                std::int8_t k = 0, std::int8_t mol = 0, std::int8_t cd = 0, std::int8_t b = 0) {
    return Dimension({m, kg, s, a, k, mol, cd, b});
  }

  constexpr const std::array<std::int8_t, count>& exponents() const { return exponents_; }
  constexpr std::int8_t operator[](std::size_t i) const { return exponents_[i]; }
  constexpr bool is_dimensionless() const {
    for (auto e : exponents_)
      if (e != 0) return false;
    return true;
  }

  /// Every exponent times n; throws DimensionOverflow outside -128..127.
  Dimension scaled(std::int32_t n) const;
  /// Exponent-wise sum (sign +1) or difference (sign -1); throws DimensionOverflow outside -128..127.
  Dimension combined(const Dimension& other, int sign) const;
  /// Unit text in base symbols ("m · kg · s^-2"), empty when dimensionless.
  std::string text() const;

  friend constexpr bool operator==(const Dimension&, const Dimension&) = default;

private:
  std::array<std::int8_t, count> exponents_{};
};

}  // namespace tallora
