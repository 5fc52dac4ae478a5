#include "shell/shortcut_status.hpp"

#include <nlohmann/json.hpp>

#include "service/json_writer.hpp"

namespace tallora::shell {

namespace {

nlohmann::ordered_json status_value(const ShortcutStatus& status) {
  nlohmann::ordered_json value;
  value["shortcut"] = status.shortcut;
  value["enabled"] = status.enabled;
  value["active"] = status.active;
  if (status.error) {
    value["error"] = {{"kind", shortcut_error_kind_name(status.error->kind)}, {"message", status.error->message}};
  } else {
    value["error"] = nullptr;
  }
  return value;
}

}  // namespace

std::string_view shortcut_error_kind_name(ShortcutErrorKind kind) {
  switch (kind) {
    case ShortcutErrorKind::Conflict: return "conflict";
    case ShortcutErrorKind::Invalid: return "invalid";
    case ShortcutErrorKind::System: return "system";
    case ShortcutErrorKind::Persistence: return "persistence";
  }
  return "system";
}

std::string to_json(const ShortcutStatus& status) { return service::compact_text(status_value(status)); }

std::string to_json(const ShortcutCommandError& error) {
  nlohmann::ordered_json value;
  value["kind"] = shortcut_error_kind_name(error.kind);
  value["message"] = error.message;
  value["status"] = status_value(error.status);
  return service::compact_text(value);
}

}  // namespace tallora::shell
