#include "tallora-core/invisible.hpp"

#include <algorithm>

#include "tallora-core/utf8.hpp"

namespace tallora {

bool is_invisible_character(char32_t c) noexcept {
  if (c < 0x80) return c < 0x20 || c == 0x7F;
  const auto* begin = detail::INVISIBLE_RANGES;
  const auto* end = begin + detail::INVISIBLE_RANGE_COUNT;
  // The first range that ends at or after c.
  const auto* it =
      std::lower_bound(begin, end, c, [](const detail::CodePointRange& r, char32_t cp) { return r.last < cp; });
  return it != end && it->first <= c;
}

std::string code_point_name(char32_t c) {
  constexpr char hex[] = "0123456789ABCDEF";
  std::string name = "U+";
  int shift = 20;
  while (shift > 12 && ((c >> shift) & 0xF) == 0) shift -= 4;
  for (; shift >= 0; shift -= 4) name += hex[(c >> shift) & 0xF];
  return name;
}

std::string quoted_character(char32_t c) {
  if (is_invisible_character(c)) return code_point_name(c);
  std::string text = "`";
  append_utf8(text, c);
  text += '`';
  return text;
}

}  // namespace tallora
