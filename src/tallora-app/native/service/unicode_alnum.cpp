#include "service/unicode_alnum.hpp"

#include <algorithm>

namespace tallora::service {

bool is_unicode_alphanumeric(char32_t code_point) noexcept {
  if (code_point < 0x80) {
    return (code_point >= U'0' && code_point <= U'9') || (code_point >= U'A' && code_point <= U'Z') ||
           (code_point >= U'a' && code_point <= U'z');
  }
  const auto* begin = detail::kAlphanumericRanges;
  const auto* end = begin + detail::kAlphanumericRangeCount;
  // The first range whose end is at or after the code point.
  const auto* it = std::lower_bound(begin, end, code_point,
                                    [](const detail::CodePointRange& r, char32_t cp) { return r.last < cp; });
  return it != end && it->first <= code_point;
}

}  // namespace tallora::service
