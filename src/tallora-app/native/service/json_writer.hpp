// Writing typed fields as JSON values whose object keys keep the order they were written in.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "service/json_reader.hpp"
#include "tallora-core/utf8.hpp"

namespace tallora::service {

/// How a value of type T is written; specialise for records.
template <class T>
struct JsonWrite;

template <class T>
nlohmann::ordered_json to_ordered_json(const T& value) {
  return JsonWrite<T>::write(value);
}

template <>
struct JsonWrite<bool> {
  static nlohmann::ordered_json write(bool v) { return v; }
};
template <>
struct JsonWrite<std::string> {
  static nlohmann::ordered_json write(const std::string& v) { return v; }
};
template <>
struct JsonWrite<char32_t> {
  static nlohmann::ordered_json write(char32_t v) {
    std::string text;
    append_utf8(text, v);
    return text;
  }
};
template <std::integral Int>
requires(!std::same_as<Int, bool> && !std::same_as<Int, char32_t>) struct JsonWrite<Int> {
  static nlohmann::ordered_json write(Int v) {
    if constexpr (std::is_signed_v<Int>) {
      return static_cast<std::int64_t>(v);
    } else {
      return static_cast<std::uint64_t>(v);
    }
  }
};
template <WireEnum E>
struct JsonWrite<E> {
  static nlohmann::ordered_json write(E v) { return std::string(wire_name(v)); }
};
template <class T>
struct JsonWrite<std::optional<T>> {
  static nlohmann::ordered_json write(const std::optional<T>& v) {
    return v ? to_ordered_json(*v) : nlohmann::ordered_json(nullptr);
  }
};
template <class T>
struct JsonWrite<std::vector<T>> {
  static nlohmann::ordered_json write(const std::vector<T>& v) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const T& element : v) out.push_back(to_ordered_json(element));
    return out;
  }
};

/// One line, no blanks outside strings: the text of every answer, event and line the native side
/// sends. Bytes that are not UTF-8 are written as U+FFFD, never thrown: a message must always go out.
inline std::string compact_text(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
inline std::string compact_text(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

/// Two blanks of indentation per level, "key": value, no final newline: a saved file's text.
/// Throws nlohmann::json::type_error for text that is not UTF-8, so a file never holds other
/// text than it was given.
inline std::string pretty_text(const nlohmann::ordered_json& value) { return value.dump(2); }

}  // namespace tallora::service
