#include "service/stored_workspace.hpp"

#include "service/record_codec.hpp"

namespace tallora::service {
namespace {

using Item = StoredTapeItem;
using W = StoredWorkspace;

std::string auto_parsing_mode_text() { return "auto"; }

constexpr auto kItemSchema = make_schema<Item>(
    "StoredTapeItem", required<&Item::expression>("expression"), defaults_empty<&Item::canonical>("canonical"),
    also_read_as(defaults_empty<&Item::displayed>("displayed"), "result"), defaults_empty<&Item::exact>("exact"),
    defaults_empty<&Item::rounded>("rounded"));

constexpr auto kWorkspaceSchema = make_schema<W>(
    "StoredWorkspace", required<&W::version>("version"), required<&W::tape>("tape"), required<&W::memory>("memory"),
    defaults_empty<&W::document>("document"), defaults_from<&W::parsing_mode, auto_parsing_mode_text>("parsing_mode"),
    defaults_empty<&W::last_result_context>("last_result_context"),
    defaults_empty<&W::recovery_document>("recovery_document"),
    defaults_empty<&W::recovery_updated_at>("recovery_updated_at"));

}  // namespace

std::optional<std::string> StoredWorkspace::validate(std::uint8_t version, std::size_t tape_entries) {
  if (version != kVersion) return "Tallora cannot read an unsupported workspace version.";
  if (tape_entries > kMaxTapeEntries) return "Tallora workspace history exceeds its safe size limit.";
  return std::nullopt;
}

StoredTapeItem decode_stored_tape_item(const nlohmann::json& value) { return decode_record(value, kItemSchema); }

StoredWorkspace decode_stored_workspace(const nlohmann::json& value) { return decode_record(value, kWorkspaceSchema); }

nlohmann::ordered_json JsonWrite<StoredTapeItem>::write(const StoredTapeItem& v) {
  return encode_record(v, kItemSchema);
}

nlohmann::ordered_json encode_stored_workspace(const StoredWorkspace& workspace) {
  return encode_record(workspace, kWorkspaceSchema);
}

std::string compact_json(const StoredWorkspace& workspace) { return compact_text(encode_stored_workspace(workspace)); }

std::string pretty_json(const StoredWorkspace& workspace) { return pretty_text(encode_stored_workspace(workspace)); }

}  // namespace tallora::service
