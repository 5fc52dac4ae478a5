// The launcher status as the JSON object the pages receive.
#pragma once

#include <nlohmann/json.hpp>

#include "cli/launcher.hpp"

namespace tallora::cli {

/// {"supported", "installed", "path", "onPath", "hint"} in this order; hint is null when absent.
inline nlohmann::ordered_json launcher_status_json(const LauncherStatus& status) {
  nlohmann::ordered_json json;
  json["supported"] = status.supported;
  json["installed"] = status.installed;
  json["path"] = status.path;
  json["onPath"] = status.on_path;
  json["hint"] = status.hint ? nlohmann::ordered_json(*status.hint) : nlohmann::ordered_json(nullptr);
  return json;
}

}  // namespace tallora::cli
