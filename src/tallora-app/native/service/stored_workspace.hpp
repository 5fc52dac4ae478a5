// The user's working state kept in "workspace.json": history tape, memory, the Line-mode
// document with its recovery copy, and the previous result as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "service/json_reader.hpp"
#include "service/json_writer.hpp"

namespace tallora::service {

/// One history entry. Texts are carried, never interpreted.
struct StoredTapeItem {
  std::string expression;
  std::string canonical;
  /// Also read from the key "result"; always written as "displayed".
  std::string displayed;
  bool exact = false;
  bool rounded = false;

  friend bool operator==(const StoredTapeItem&, const StoredTapeItem&) = default;
};

struct StoredWorkspace {
  static constexpr std::uint8_t kVersion = 2;
  static constexpr std::size_t kMaxTapeEntries = 1000;

  std::uint8_t version = kVersion;
  /// Newest first, as the pages hold it.
  std::vector<StoredTapeItem> tape;
  /// Empty when the memory is empty.
  std::string memory;
  std::string document;
  std::string parsing_mode = "auto";
  std::optional<std::string> last_result_context;
  std::optional<std::string> recovery_document;
  std::optional<std::string> recovery_updated_at;

  /// Nothing when valid, else the message of the first failing rule.
  static std::optional<std::string> validate(std::uint8_t version, std::size_t tape_entries);
  std::optional<std::string> validate() const { return validate(version, tape.size()); }

  friend bool operator==(const StoredWorkspace&, const StoredWorkspace&) = default;
};

/// Decode from a JSON object or array (no validation); throw `DecodeError`.
StoredTapeItem decode_stored_tape_item(const nlohmann::json& value);
StoredWorkspace decode_stored_workspace(const nlohmann::json& value);

/// Every key of both records in declared order.
nlohmann::ordered_json encode_stored_workspace(const StoredWorkspace& workspace);

/// The compact form (the load answer) and the pretty form (the file), as `compact_text` and
/// `pretty_text` write them.
std::string compact_json(const StoredWorkspace& workspace);
std::string pretty_json(const StoredWorkspace& workspace);

template <>
struct JsonRead<StoredTapeItem> {
  static StoredTapeItem read(const nlohmann::json& v) { return decode_stored_tape_item(v); }
};
template <>
struct JsonRead<StoredWorkspace> {
  static StoredWorkspace read(const nlohmann::json& v) { return decode_stored_workspace(v); }
};
template <>
struct JsonWrite<StoredTapeItem> {
  static nlohmann::ordered_json write(const StoredTapeItem& v);
};

}  // namespace tallora::service
