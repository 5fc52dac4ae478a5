// The application state shared by all commands, each member behind its own lock.
#pragma once

#include <optional>
#include <string>

#include "service/guarded.hpp"
#include "tallora-core/document.hpp"
#include "tallora-core/value.hpp"

namespace tallora::service {

struct AppState {
  /// The committed previous result, bound as `ans`.
  Guarded<std::optional<Value>> result_context;
  /// The settings category the settings window is to open on.
  Guarded<std::optional<std::string>> pending_settings_category;
  /// The Line-mode document's lines, environments and results; held for one whole document.
  Guarded<DocumentCache> document_cache;
};

}  // namespace tallora::service
