// Taking a command's arguments out of its JSON arguments object, with the shell's refusal
// message when one is missing or undecodable.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "service/json_reader.hpp"

namespace tallora::service {

/// "invalid args `{key}` for command `{command}`: {reason}"
std::string invalid_args_message(std::string_view key, std::string_view command, std::string_view reason);

/// "command {command} missing required key {key}": the reason given for a missing argument.
std::string missing_key_reason(std::string_view command, std::string_view key);

/// A command refused before its body runs; `what()` is the whole argument message.
class ArgumentError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

namespace detail {
/// The argument's value, or null when `args` is no object or lacks the key.
const nlohmann::json* find_argument(const nlohmann::json& args, std::string_view key);
}  // namespace detail

/// The argument `key` of `command`, decoded by `decode` (which throws `DecodeError`).
/// Throws `ArgumentError` when the key is missing or the value cannot be decoded.
template <class Decode>
auto required_argument(const nlohmann::json& args, std::string_view command, std::string_view key, Decode&& decode)
    -> std::invoke_result_t<Decode, const nlohmann::json&> {
  const nlohmann::json* value = detail::find_argument(args, key);
  if (value == nullptr) throw ArgumentError(invalid_args_message(key, command, missing_key_reason(command, key)));
  try {
    return decode(*value);
  } catch (const DecodeError& error) {
    throw ArgumentError(invalid_args_message(key, command, error.what()));
  }
}

/// Like `required_argument`, but a missing key or null is none.
template <class Decode>
auto optional_argument(const nlohmann::json& args, std::string_view command, std::string_view key, Decode&& decode)
    -> std::optional<std::invoke_result_t<Decode, const nlohmann::json&>> {
  const nlohmann::json* value = detail::find_argument(args, key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  try {
    return decode(*value);
  } catch (const DecodeError& error) {
    throw ArgumentError(invalid_args_message(key, command, error.what()));
  }
}

}  // namespace tallora::service
