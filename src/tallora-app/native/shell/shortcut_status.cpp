#include "shell/shortcut_status.hpp"

#include <nlohmann/json.hpp>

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

std::string to_json(const ShortcutStatus& status) {
  return status_value(status).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string to_json(const ShortcutCommandError& error) {
  nlohmann::ordered_json value;
  value["kind"] = shortcut_error_kind_name(error.kind);
  value["message"] = error.message;
  value["status"] = status_value(error.status);
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace tallora::shell
