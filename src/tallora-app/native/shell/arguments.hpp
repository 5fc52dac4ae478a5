// Reading a command's JSON arguments, with the shell's argument-error texts.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tallora::shell {

/// An argument that is missing or cannot be decoded. `what()` is the whole text the page gets.
class ArgumentError : public std::exception {
public:
  explicit ArgumentError(std::string text) : text_(std::move(text)) {}
  const char* what() const noexcept override { return text_.c_str(); }
  const std::string& text() const noexcept { return text_; }

private:
  std::string text_;
};

/// "invalid args `{key}` for command `{command}`: {reason}".
std::string argument_error_text(std::string_view key, std::string_view command, std::string_view reason);
/// "command {command} missing required key {key}".
std::string missing_key_reason(std::string_view command, std::string_view key);
/// The JSON reader's description of an offending value: "null", "boolean `true`", "integer `5`",
/// "floating point `1.5`", "string \"abc\"", "sequence" or "map".
std::string describe_json_value(const nlohmann::json& value);
/// "invalid type: {description}, expected {expected}".
std::string invalid_type_reason(const nlohmann::json& value, std::string_view expected);

/// The arguments of one command, read key by key in the order the command declares them. Each
/// read throws `ArgumentError` for a missing or undecodable value; an optional value may be
/// missing or null. Keys the command does not read are ignored.
class Arguments {
public:
  Arguments(std::string_view command, const nlohmann::json& args) : command_(command), args_(args) {}

  std::string string(std::string_view key) const;
  bool boolean(std::string_view key) const;
  std::optional<std::string> optional_string(std::string_view key) const;
  std::vector<std::string> strings(std::string_view key) const;
  std::uint32_t u32(std::string_view key) const;

  /// A record decoded from the value under `key` by `decode`, which answers either the record
  /// or its decoder's message (any type with `has_value()`, `*` and `error()`).
  template <class Decode>
  auto record(std::string_view key, Decode decode) const {
    auto decoded = decode(required(key));
    if (!decoded.has_value()) fail(key, decoded.error());
    return std::move(*decoded);
  }

  /// The value under `key`; throws the missing-key error when there is none.
  const nlohmann::json& required(std::string_view key) const;
  /// Throws the argument error for `key` with this reason.
  [[noreturn]] void fail(std::string_view key, std::string_view reason) const;

private:
  const nlohmann::json* find(std::string_view key) const;

  std::string_view command_;
  const nlohmann::json& args_;
};

}  // namespace tallora::shell
