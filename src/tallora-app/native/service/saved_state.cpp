/*
 * Locates preferences.json and workspace.json in the data folder held by SavedState, and reads and
 * writes through its FileSystem. usable_record is the single test of whether bytes would load:
 * valid UTF-8, a JSON object whose integer version equals the record's kVersion, a decode that
 * throws no DecodeError, and validate answering nothing. The load and both is_usable_* predicates
 * use that test. The preferences save validates, serializes to pretty JSON and hands the bytes to
 * write_json_atomically together with the usability predicate.
 */
#include "service/saved_state.hpp"

#include <nlohmann/json.hpp>

#include "service/atomic_write.hpp"
#include "service/stored_workspace.hpp"
#include "tallora-core/utf8.hpp"

namespace tallora::service {
namespace {

ResolvedPath file_in(const ResolvedPath& folder, const char* name, const char* folder_message) {
  // The folder's own error is appended to the caller's prefix, so the message names both what was
  // sought and why it was not found.
  if (!folder.ok()) return {{}, folder_message + folder.error};
  return {folder.path / name, {}};
}

}  // namespace

ResolvedPath SavedState::preferences_path() const {
  return file_in(data_folder_, "preferences.json", "Tallora could not find its settings folder: ");
}

ResolvedPath SavedState::workspace_path() const {
  return file_in(data_folder_, "workspace.json", "Tallora could not find its workspace folder: ");
}

TextRead read_utf8_file(FileSystem& files, const std::filesystem::path& path) {
  TextRead result;
  result.error = files.read(path, result.text);
  if (result.error) {
    result.error_text = result.error.message();
  } else if (!is_valid_utf8(result.text)) {
    result.error = make_error_code(std::errc::illegal_byte_sequence);
    result.error_text = "stream did not contain valid UTF-8";
  }
  return result;
}

namespace {

// The record of the current version in `text`, when a load could use it.
template <class Record, class Decode>
std::optional<Record> usable_record(std::string_view text, Decode decode) {
  if (!is_valid_utf8(text)) return std::nullopt;
  // With exceptions off, a parse failure yields a discarded value instead of throwing, and the
  // is_object check below refuses it.
  const nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!value.is_object()) return std::nullopt;  // also what a parse failure gives
  const auto version = value.find("version");
  // A version stored as a float or a string, or any other integer, makes the file unusable; it is
  // never converted.
  if (version == value.end() || !version->is_number_integer() || *version != Record::kVersion) {
    return std::nullopt;
  }
  try {
    Record record = decode(value);
    // validate answers a message when the record fails, so any message means the record is
    // refused.
    if (record.validate()) return std::nullopt;
    return record;
  } catch (const DecodeError&) {
    return std::nullopt;
  }
}

}  // namespace

bool is_usable_preferences_file(std::string_view bytes) {
  return usable_record<StoredPreferences>(bytes, decode_stored_preferences).has_value();
}

bool is_usable_workspace_file(std::string_view bytes) {
  return usable_record<StoredWorkspace>(bytes, decode_stored_workspace).has_value();
}

std::optional<StoredPreferences> load_stored_preferences(const SavedState& state) {
  const ResolvedPath path = state.preferences_path();
  if (!path.ok()) return std::nullopt;
  std::string text;
  // read answers an error code that is true on failure; a missing or unreadable file loads as
  // nothing.
  if (state.files().read(path.path, text)) return std::nullopt;
  return usable_record<StoredPreferences>(text, decode_stored_preferences);
}

std::optional<std::string> save_stored_preferences(const SavedState& state, const StoredPreferences& preferences) {
  if (auto invalid = preferences.validate()) return invalid;
  const ResolvedPath path = state.preferences_path();
  if (!path.ok()) return path.error;
  std::string bytes;
  try {
    bytes = pretty_json(preferences);
  } catch (const nlohmann::json::exception& error) {
    return "Tallora could not serialize its settings: " + json_error_text(error);
  }
  return write_json_atomically(state.files(), path.path, bytes, "settings", is_usable_preferences_file);
}

}  // namespace tallora::service
