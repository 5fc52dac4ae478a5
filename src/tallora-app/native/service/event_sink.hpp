// Where the service's events to the pages go; the shell implements it.
#pragma once

#include <optional>
#include <string_view>

namespace tallora::service {

class EventSink {
public:
  virtual ~EventSink() = default;

  /// Sends `event` with `payload_json` (a JSON text) to the window labelled `target`, or to
  /// every window when there is none. May throw a std::exception when sending fails.
  virtual void emit(std::string_view event, std::string_view payload_json, std::optional<std::string_view> target) = 0;
};

}  // namespace tallora::service
