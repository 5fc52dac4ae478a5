// What a record's field admits beyond what decoding checks, as data: validation tests the field's
// value against it, and the build writes it out for the copies of the record kept elsewhere.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tallora::service {

struct ValueRule {
  enum class Kind : std::uint8_t { any, texts, integers, text_test, text_bytes };

  Kind kind = Kind::any;
  /// texts: the admitted texts, compared exactly.
  std::span<const std::string_view> texts{};
  /// integers: values admitted one by one, and the range `minimum` to `maximum` (both included)
  /// when `ranged`.
  std::span<const std::int64_t> integers{};
  bool ranged = false;
  std::int64_t minimum = 0;
  std::int64_t maximum = 0;
  /// text_test: the test, and the name it is described by.
  bool (*test)(std::string_view) = nullptr;
  std::string_view test_name{};
  /// text_bytes: the longest admitted text, in bytes.
  std::size_t max_bytes = 0;

  bool admits_text(std::string_view text) const;
  bool admits_integer(std::int64_t value) const;

  /// {"kind": "any"}, {"kind": "texts", "values": [...]}, {"kind": "integers", "values": [...],
  /// "minimum": m, "maximum": n} (the last two only for a range), {"kind": "test", "name": ...} or
  /// {"kind": "bytes", "maximum": n}.
  nlohmann::ordered_json describe() const;
};

/// Exactly these texts.
constexpr ValueRule one_of_texts(std::span<const std::string_view> texts) {
  return {.kind = ValueRule::Kind::texts, .texts = texts};
}

/// Exactly these integers.
constexpr ValueRule one_of_integers(std::span<const std::int64_t> values) {
  return {.kind = ValueRule::Kind::integers, .integers = values};
}

/// The integers `minimum` to `maximum`, and any of `also`.
constexpr ValueRule integer_range(std::int64_t minimum, std::int64_t maximum, std::span<const std::int64_t> also = {}) {
  return {.kind = ValueRule::Kind::integers, .integers = also, .ranged = true, .minimum = minimum, .maximum = maximum};
}

/// The texts `test` passes; `name` says which test it is.
constexpr ValueRule texts_passing(std::string_view name, bool (*test)(std::string_view)) {
  return {.kind = ValueRule::Kind::text_test, .test = test, .test_name = name};
}

/// Any text of at most `bytes` bytes.
constexpr ValueRule text_of_at_most(std::size_t bytes) {
  return {.kind = ValueRule::Kind::text_bytes, .max_bytes = bytes};
}

namespace detail {

template <class T>
struct optional_value {
  using type = T;
  static constexpr bool nullable = false;
};
template <class T>
struct optional_value<std::optional<T>> {
  using type = T;
  static constexpr bool nullable = true;
};

template <class T>
concept rule_integer = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char32_t>;

}  // namespace detail

/// Whether a rule can speak of values of type T (an absent optional is always admitted).
template <class T>
constexpr bool rule_fits(const ValueRule& rule) {
  using V = typename detail::optional_value<T>::type;
  switch (rule.kind) {
    case ValueRule::Kind::any: return true;
    case ValueRule::Kind::integers: return detail::rule_integer<V>;
    default: return std::same_as<V, std::string>;
  }
}

/// Whether the rule admits `value`.
template <class T>
bool admits(const ValueRule& rule, const T& value) {
  if (rule.kind == ValueRule::Kind::any) return true;
  if constexpr (detail::optional_value<T>::nullable) {
    return !value || admits(rule, *value);
  } else if constexpr (std::same_as<T, std::string>) {
    return rule.admits_text(value);
  } else if constexpr (detail::rule_integer<T>) {
    return rule.admits_integer(static_cast<std::int64_t>(value));
  } else {
    return false;
  }
}

}  // namespace tallora::service
