#include "shell/window_colour.hpp"

namespace tallora::shell {

namespace {

std::optional<std::uint8_t> hex_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  return std::nullopt;
}

std::optional<std::uint8_t> hex_pair(std::string_view pair) {
  const auto high = hex_digit(pair[0]);
  const auto low = hex_digit(pair[1]);
  if (!high || !low) return std::nullopt;
  return static_cast<std::uint8_t>(*high * 16 + *low);
}

}  // namespace

std::optional<context::Rgba> parse_hex_colour(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  const auto red = hex_pair(text.substr(1, 2));
  const auto green = hex_pair(text.substr(3, 2));
  const auto blue = hex_pair(text.substr(5, 2));
  if (!red || !green || !blue) return std::nullopt;
  return context::Rgba{*red, *green, *blue, 255};
}

}  // namespace tallora::shell
