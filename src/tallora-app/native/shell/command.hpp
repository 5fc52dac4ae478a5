// The one answer a command gets, and the JSON text of a string answer.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "service/command_result.hpp"

namespace tallora::shell {

using service::CommandResult;

/// Compact JSON text of a string; bytes that are not UTF-8 become U+FFFD.
std::string json_string(std::string_view text);

/// Accepts exactly one answer, from any thread. Answering twice is an internal invariant failure.
class Responder {
public:
  using Sink = std::function<void(CommandResult)>;

  explicit Responder(Sink sink);

  void operator()(CommandResult answer);
  /// True once the answer has been given.
  bool answered() const;

private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace tallora::shell
