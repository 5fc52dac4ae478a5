// A command as the shell delivers it, and the one answer it gets.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tallora::shell {

/// What the page receives: success with a JSON text, or a rejection with a JSON value.
struct Answer {
  bool ok = true;
  /// Compact JSON text of the value or of the rejection.
  std::string json;

  static Answer success(std::string json) { return {true, std::move(json)}; }
  static Answer null() { return {true, "null"}; }
  /// A rejection with a JSON value (a record's text).
  static Answer rejection(std::string json) { return {false, std::move(json)}; }
  /// A rejection with a message, sent as a JSON string.
  static Answer failure(std::string_view message);

  friend bool operator==(const Answer&, const Answer&) = default;
};

/// Compact JSON text of a string; bytes that are not UTF-8 become U+FFFD.
std::string json_string(std::string_view text);

/// Accepts exactly one answer, from any thread. Answering twice is an internal invariant failure.
class Responder {
public:
  using Sink = std::function<void(Answer)>;

  explicit Responder(Sink sink);

  void operator()(Answer answer);
  /// True once the answer has been given.
  bool answered() const;

private:
  struct State;
  std::shared_ptr<State> state_;
};

/// One delivered command: name, JSON arguments (an object; anything else holds no keys), the
/// calling window's label and the responder for its answer.
struct Command {
  std::string name;
  nlohmann::json args;
  std::string window;
  Responder respond;
};

}  // namespace tallora::shell
