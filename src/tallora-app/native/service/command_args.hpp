// Taking a command's arguments out of its JSON arguments object, with the shell's refusal
// message when one is missing or undecodable.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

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

/// The arguments of one command, read in the order the command declares. Each read throws
/// `ArgumentError` with the shell's argument-error text for a missing or undecodable value; an
/// optional value may be missing or null. Keys that are not read are ignored; arguments that are
/// no object hold no keys.
class Arguments {
public:
  Arguments(std::string_view command, const nlohmann::json& args) : command_(command), args_(&args) {}

  /// Arguments that decode nothing: every read appends its key to `keys` and answers an empty
  /// value, so that running a command's decoder on them lists the keys it reads, in order.
  static Arguments probe(std::vector<std::string>& keys) { return Arguments(keys); }

  template <class T>
  T get(std::string_view key) const {
    return get(key, JsonRead<T>::read);
  }

  template <class Decode>
  auto get(std::string_view key, Decode&& decode) const -> std::invoke_result_t<Decode, const nlohmann::json&> {
    if (probed_keys_ != nullptr) {
      probed_keys_->emplace_back(key);
      return {};
    }
    return required_argument(*args_, command_, key, std::forward<Decode>(decode));
  }

  template <class T>
  std::optional<T> optional(std::string_view key) const {
    if (probed_keys_ != nullptr) {
      probed_keys_->emplace_back(key);
      return std::nullopt;
    }
    return optional_argument(*args_, command_, key, JsonRead<T>::read);
  }

private:
  explicit Arguments(std::vector<std::string>& keys) : args_(&empty_), probed_keys_(&keys) {}

  static inline const nlohmann::json empty_ = nlohmann::json::object();
  std::string_view command_;
  const nlohmann::json* args_;
  std::vector<std::string>* probed_keys_ = nullptr;
};

}  // namespace tallora::service
