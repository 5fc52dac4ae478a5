#include "shell/arguments.hpp"


namespace tallora::shell {

std::string argument_error_text(std::string_view key, std::string_view command, std::string_view reason) {
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(command).append("`: ").append(reason);
  return text;
}

std::string missing_key_reason(std::string_view command, std::string_view key) {
  std::string text = "command ";
  text.append(command).append(" missing required key ").append(key);
  return text;
}

std::string describe_json_value(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null: return "null";
    case Type::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Type::number_integer:
    case Type::number_unsigned: return "integer `" + value.dump() + "`";
    case Type::number_float: return "floating point `" + value.dump() + "`";
    case Type::string:
      return "string " + value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    case Type::array: return "sequence";
    case Type::object: return "map";
    case Type::binary:
    case Type::discarded: break;
  }
  return "value";
}

std::string invalid_type_reason(const nlohmann::json& value, std::string_view expected) {
  std::string text = "invalid type: ";
  text.append(describe_json_value(value)).append(", expected ").append(expected);
  return text;
}

const nlohmann::json* Arguments::find(std::string_view key) const {
  if (!args_.is_object()) return nullptr;
  const auto it = args_.find(key);
  return it == args_.end() ? nullptr : &*it;
}

const nlohmann::json& Arguments::required(std::string_view key) const {
  const nlohmann::json* value = find(key);
  if (value == nullptr) fail(key, missing_key_reason(command_, key));
  return *value;
}

void Arguments::fail(std::string_view key, std::string_view reason) const {
  throw ArgumentError(argument_error_text(key, command_, reason));
}

std::string Arguments::string(std::string_view key) const {
  const nlohmann::json& value = required(key);
  if (!value.is_string()) fail(key, invalid_type_reason(value, "a string"));
  return value.get<std::string>();
}

bool Arguments::boolean(std::string_view key) const {
  const nlohmann::json& value = required(key);
  if (!value.is_boolean()) fail(key, invalid_type_reason(value, "a boolean"));
  return value.get<bool>();
}

std::optional<std::string> Arguments::optional_string(std::string_view key) const {
  const nlohmann::json* value = find(key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_string()) fail(key, invalid_type_reason(*value, "a string"));
  return value->get<std::string>();
}

std::vector<std::string> Arguments::strings(std::string_view key) const {
  const nlohmann::json& value = required(key);
  if (!value.is_array()) fail(key, invalid_type_reason(value, "a sequence"));
  std::vector<std::string> items;
  items.reserve(value.size());
  for (const nlohmann::json& item : value) {
    if (!item.is_string()) fail(key, invalid_type_reason(item, "a string"));
    items.push_back(item.get<std::string>());
  }
  return items;
}

}  // namespace tallora::shell

namespace tallora::shell {

std::uint32_t Arguments::u32(std::string_view key) const {
  const nlohmann::json& value = required(key);
  if (value.is_number_unsigned() && value.get<std::uint64_t>() <= UINT32_MAX) {
    return static_cast<std::uint32_t>(value.get<std::uint64_t>());
  }
  if (value.is_number_integer()) fail(key, "invalid value: " + describe_json_value(value) + ", expected u32");
  fail(key, invalid_type_reason(value, "u32"));
}

}  // namespace tallora::shell
