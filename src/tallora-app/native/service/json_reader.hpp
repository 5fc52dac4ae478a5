// Reading parsed JSON values into typed fields, failing with the JSON reader's messages
// ("invalid type: string \"x\", expected u16", "missing field `precision`", ...).
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace tallora::service {

/// A JSON value without the form that a field or record needs; `what()` is the reader's message.
class DecodeError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

/// How messages name an offending value: "null", "boolean `true`", "integer `-5`",
/// "floating point `20`", "string \"x\"", "sequence" or "map".
std::string describe_json_value(const nlohmann::json& value);

/// "invalid type: {value}, expected {expected}"
[[noreturn]] void fail_invalid_type(const nlohmann::json& value, std::string_view expected);
/// "invalid value: {unexpected}, expected {expected}"; `unexpected` is already described.
[[noreturn]] void fail_invalid_value(std::string_view unexpected, std::string_view expected);
/// "invalid length {length}, expected {expected}"
[[noreturn]] void fail_invalid_length(std::size_t length, std::string_view expected);
/// "missing field `{key}`"
[[noreturn]] void fail_missing_field(std::string_view key);
/// "duplicate field `{key}`"
[[noreturn]] void fail_duplicate_field(std::string_view key);
/// "unknown variant `{given}`, expected one of `a`, `b`, `c`" (or "`a` or `b`" for two).
[[noreturn]] void fail_unknown_variant(std::string_view given, std::span<const std::string_view> variants);

/// The message of the JSON library's own error without its "[json.exception...] " tag.
std::string json_error_text(const nlohmann::json::exception& error);

bool read_bool(const nlohmann::json& value);
std::string read_string(const nlohmann::json& value);
/// A string of exactly one Unicode scalar value.
char32_t read_char(const nlohmann::json& value);

namespace detail {

template <class Int>
constexpr std::string_view integer_type_name() {
  constexpr bool is_signed = std::is_signed_v<Int>;
  switch (sizeof(Int)) {
    case 1: return is_signed ? "i8" : "u8";
    case 2: return is_signed ? "i16" : "u16";
    case 4: return is_signed ? "i32" : "u32";
    default: return is_signed ? "i64" : "u64";
  }
}

std::string describe_integer(std::int64_t value);
std::string describe_integer(std::uint64_t value);

}  // namespace detail

/// A JSON integer within the range of `Int` (not a float, however whole).
template <std::integral Int>
requires(!std::same_as<Int, bool>) Int read_integer(const nlohmann::json& value) {
  constexpr std::string_view name = detail::integer_type_name<Int>();
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) {
      fail_invalid_value(detail::describe_integer(n), name);
    }
    return static_cast<Int>(n);
  }
  if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    if (n < 0 && (!std::is_signed_v<Int> || n < static_cast<std::int64_t>(std::numeric_limits<Int>::min()))) {
      fail_invalid_value(detail::describe_integer(n), name);
    }
    if (n >= 0 && static_cast<std::uint64_t>(n) > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) {
      fail_invalid_value(detail::describe_integer(n), name);
    }
    return static_cast<Int>(n);
  }
  fail_invalid_type(value, name);
}

/// The wire names of an enumeration in declared order (a member's ordinal is its index).
/// Specialise with `static constexpr std::array<std::string_view, N> names`.
template <class E>
struct EnumNames;

template <class E>
concept WireEnum = std::is_enum_v<E> && requires {
  EnumNames<E>::names;
};

/// The member named `name` (exact, case-sensitive), or nullopt.
template <WireEnum E>
std::optional<E> from_name(std::string_view name) {
  const auto& names = EnumNames<E>::names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<E>(i);
  }
  return std::nullopt;
}

/// The wire name of a member.
template <WireEnum E>
std::string_view wire_name(E member) {
  return EnumNames<E>::names.at(static_cast<std::size_t>(member));
}

namespace detail {
/// The variant name of an enumeration value: a string, or a map whose one key is the name
/// and whose value is null.
std::string_view read_variant_name(const nlohmann::json& value, std::span<const std::string_view> variants);
}  // namespace detail

template <WireEnum E>
E read_enum(const nlohmann::json& value) {
  const auto& names = EnumNames<E>::names;
  return *from_name<E>(detail::read_variant_name(value, names));
}

/// How a field of type T is read; specialise for records.
template <class T>
struct JsonRead;

template <>
struct JsonRead<bool> {
  static bool read(const nlohmann::json& v) { return read_bool(v); }
};
template <>
struct JsonRead<std::string> {
  static std::string read(const nlohmann::json& v) { return read_string(v); }
};
template <>
struct JsonRead<char32_t> {
  static char32_t read(const nlohmann::json& v) { return read_char(v); }
};
template <std::integral Int>
requires(!std::same_as<Int, bool> && !std::same_as<Int, char32_t>) struct JsonRead<Int> {
  static Int read(const nlohmann::json& v) { return read_integer<Int>(v); }
};
template <WireEnum E>
struct JsonRead<E> {
  static E read(const nlohmann::json& v) { return read_enum<E>(v); }
};
/// Null is none; anything else must read as T.
template <class T>
struct JsonRead<std::optional<T>> {
  static std::optional<T> read(const nlohmann::json& v) {
    if (v.is_null()) return std::nullopt;
    return JsonRead<T>::read(v);
  }
};
/// A JSON array whose elements each read as T; the first failing element ends the read.
template <class T>
struct JsonRead<std::vector<T>> {
  static std::vector<T> read(const nlohmann::json& v) {
    if (!v.is_array()) fail_invalid_type(v, "a sequence");
    std::vector<T> out;
    out.reserve(v.size());
    for (const auto& element : v) out.push_back(JsonRead<T>::read(element));
    return out;
  }
};

}  // namespace tallora::service
