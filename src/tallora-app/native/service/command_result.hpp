// A command's answer to the page: success with a JSON text, or a rejection with a JSON value.
#pragma once

#include <string>
#include <string_view>

namespace tallora::service {

class CommandResult {
public:
  /// Success; `json_text` is the whole answer, already written (for example "null").
  static CommandResult success(std::string json_text) { return CommandResult(true, std::move(json_text)); }
  static CommandResult null() { return success("null"); }
  /// A rejection whose value is the message as a JSON string.
  static CommandResult failure_message(std::string_view message);
  /// A rejection whose value is `json_text` (for example an error record).
  static CommandResult failure(std::string json_text) { return CommandResult(false, std::move(json_text)); }

  bool ok() const noexcept { return ok_; }
  /// The answer or rejection as JSON text.
  const std::string& json() const noexcept { return json_; }

private:
  CommandResult(bool ok, std::string json) : ok_(ok), json_(std::move(json)) {}

  bool ok_;
  std::string json_;
};

}  // namespace tallora::service
