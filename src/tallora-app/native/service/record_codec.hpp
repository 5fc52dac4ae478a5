// Records described by a table of fields: decoded from a JSON object or array, written as an
// ordered JSON object. The table gives each field's key, how it reads and writes, what a
// missing key gets (nothing: the key is required) and what validation admits in it.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "service/json_reader.hpp"
#include "service/json_writer.hpp"
#include "service/value_rule.hpp"

namespace tallora::service {

template <class Record>
struct Field {
  std::string_view key;
  void (*read)(const nlohmann::json&, Record&);
  /// Fills the field when its key (or position) is missing; null when the field is required.
  void (*fill_default)(Record&);
  nlohmann::ordered_json (*write)(const Record&);
  /// A second key read as the same field; never written.
  std::string_view alias{};
  /// What validation admits in the field, and the test of the field's value against it.
  ValueRule rule{};
  bool (*admits)(const Record&, const ValueRule&) = nullptr;
  /// The field's type as descriptions name it ("u16", "string", "boolean", ...); `nullable` when
  /// it may be null.
  std::string_view type{};
  bool nullable = false;
};

template <class Record, std::size_t N>
struct RecordSchema {
  /// The type name in messages: "struct {name}", "struct {name} with {N} elements".
  std::string_view name;
  std::array<Field<Record>, N> fields;
};

template <class Record, class... Fields>
constexpr RecordSchema<Record, sizeof...(Fields)> make_schema(std::string_view name, Fields... fields) {
  return {name, {fields...}};
}

namespace detail {

template <class>
struct member_pointer_traits;
template <class R, class T>
struct member_pointer_traits<T R::*> {
  using record = R;
  using type = T;
};
template <auto Member>
using record_of = typename member_pointer_traits<decltype(Member)>::record;
template <auto Member>
using member_type = typename member_pointer_traits<decltype(Member)>::type;

template <auto Member>
void read_member(const nlohmann::json& v, record_of<Member>& r) {
  r.*Member = JsonRead<member_type<Member>>::read(v);
}
template <auto Member>
nlohmann::ordered_json write_member(const record_of<Member>& r) {
  return to_ordered_json(r.*Member);
}
template <auto Member>
bool member_admitted(const record_of<Member>& r, const ValueRule& rule) {
  return service::admits(rule, r.*Member);
}

template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};

template <class T>
constexpr std::string_view type_name() {
  using V = typename optional_value<T>::type;
  if constexpr (std::same_as<V, bool>) {
    return "boolean";
  } else if constexpr (std::same_as<V, std::string> || WireEnum<V>) {
    return "string";
  } else if constexpr (std::same_as<V, char32_t>) {
    return "character";
  } else if constexpr (std::integral<V>) {
    return integer_type_name<V>();
  } else if constexpr (is_vector<V>::value) {
    return "array";
  } else {
    return "object";
  }
}

/// The field of `Member` under `key`, admitting what `rule` admits; a rule that cannot speak of
/// the member's type stops the compilation of the schema.
template <auto Member>
constexpr Field<record_of<Member>> field_of(std::string_view key, void (*fill_default)(record_of<Member>&),
                                            const ValueRule& rule) {
  using T = member_type<Member>;
  if (!rule_fits<T>(rule)) throw std::logic_error("a rule that does not fit its field's type");
  return {.key = key,
          .read = &read_member<Member>,
          .fill_default = fill_default,
          .write = &write_member<Member>,
          .rule = rule,
          .admits = &member_admitted<Member>,
          .type = type_name<T>(),
          .nullable = optional_value<T>::nullable};
}

}  // namespace detail

/// A field whose key must be present.
template <auto Member>
constexpr Field<detail::record_of<Member>> required(std::string_view key, const ValueRule& rule = {}) {
  return detail::field_of<Member>(key, nullptr, rule);
}

/// A field that takes the constant `Value` when its key is missing.
template <auto Member, auto Value>
constexpr Field<detail::record_of<Member>> defaults_to(std::string_view key, const ValueRule& rule = {}) {
  return detail::field_of<Member>(
      key, [](detail::record_of<Member>& r) { r.*Member = Value; }, rule);
}

/// A field that takes `Make()` when its key is missing.
template <auto Member, auto Make>
constexpr Field<detail::record_of<Member>> defaults_from(std::string_view key, const ValueRule& rule = {}) {
  return detail::field_of<Member>(
      key, [](detail::record_of<Member>& r) { r.*Member = Make(); }, rule);
}

/// A field that is empty (none, "", false) when its key is missing.
template <auto Member>
constexpr Field<detail::record_of<Member>> defaults_empty(std::string_view key, const ValueRule& rule = {}) {
  return detail::field_of<Member>(
      key, [](detail::record_of<Member>& r) { r.*Member = detail::member_type<Member>{}; }, rule);
}

/// The same field under a second key that is read, never written.
template <class Record>
constexpr Field<Record> also_read_as(Field<Record> field, std::string_view alias) {
  field.alias = alias;
  return field;
}

/// Decodes a record from a JSON object (keys met in the object's byte order, each field read
/// as its key is met, unknown keys skipped, then missing keys checked in declared order) or
/// from a JSON array of the fields in declared order. The first failure ends the decoding.
template <class Record, std::size_t N>
Record decode_record(const nlohmann::json& value, const RecordSchema<Record, N>& schema) {
  Record record{};
  if (value.is_object()) {
    std::array<bool, N> seen{};
    for (auto it = value.begin(); it != value.end(); ++it) {
      const std::string& key = it.key();
      for (std::size_t i = 0; i < N; ++i) {
        const Field<Record>& field = schema.fields[i];
        if (key != field.key && (field.alias.empty() || key != field.alias)) continue;
        if (seen[i]) fail_duplicate_field(field.key);
        seen[i] = true;
        field.read(it.value(), record);
        break;
      }
    }
    for (std::size_t i = 0; i < N; ++i) {
      if (seen[i]) continue;
      if (schema.fields[i].fill_default == nullptr) fail_missing_field(schema.fields[i].key);
      schema.fields[i].fill_default(record);
    }
    return record;
  }
  if (value.is_array()) {
    for (std::size_t i = 0; i < N; ++i) {
      if (i < value.size()) {
        schema.fields[i].read(value[i], record);
      } else if (schema.fields[i].fill_default != nullptr) {
        schema.fields[i].fill_default(record);
      } else {
        fail_invalid_length(i, "struct " + std::string(schema.name) + " with " + std::to_string(N) + " elements");
      }
    }
    if (value.size() > N) fail_invalid_length(value.size(), "fewer elements in array");
    return record;
  }
  fail_invalid_type(value, "struct " + std::string(schema.name));
}

/// The key of the first field, in declared order, whose value its rule does not admit; nothing when
/// every field is admitted.
template <class Record, std::size_t N>
std::optional<std::string_view> first_refused_field(const Record& record, const RecordSchema<Record, N>& schema) {
  for (const Field<Record>& field : schema.fields) {
    if (!field.admits(record, field.rule)) return field.key;
  }
  return std::nullopt;
}

/// The record's schema as data, for the copies of the record kept elsewhere: {"name": ..., "fields":
/// [...]}, each field in declared order as {"key", "type", "nullable", "default" (its value in
/// `defaults`), "required", "missing" (what a missing key gets; only when not required), "admits"
/// (`ValueRule::describe`)}.
template <class Record, std::size_t N>
nlohmann::ordered_json describe_record(const RecordSchema<Record, N>& schema, const Record& defaults) {
  nlohmann::ordered_json fields = nlohmann::ordered_json::array();
  for (const Field<Record>& field : schema.fields) {
    nlohmann::ordered_json entry = {{"key", field.key},
                                    {"type", field.type},
                                    {"nullable", field.nullable},
                                    {"default", field.write(defaults)},
                                    {"required", field.fill_default == nullptr}};
    if (field.fill_default != nullptr) {
      Record filled = defaults;
      field.fill_default(filled);
      entry["missing"] = field.write(filled);
    }
    entry["admits"] = field.rule.describe();
    fields.push_back(std::move(entry));
  }
  return {{"name", schema.name}, {"fields", std::move(fields)}};
}

/// The record as a JSON object with every field in declared order.
template <class Record, std::size_t N>
nlohmann::ordered_json encode_record(const Record& record, const RecordSchema<Record, N>& schema) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const Field<Record>& field : schema.fields) out[std::string(field.key)] = field.write(record);
  return out;
}

}  // namespace tallora::service
