// A WebDriver session over WebKitWebDriver that starts a program and drives its pages.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "harness.hpp"

namespace tallora::window_testing {

class WebDriverSession {
public:
  /// Starts the driver on a free port, then a session that launches `program` (which must
  /// name itself "tallora" to the automation session) with `environment`.
  WebDriverSession(const std::string& program, const Environment& environment);
  WebDriverSession(const WebDriverSession&) = delete;
  WebDriverSession& operator=(const WebDriverSession&) = delete;
  ~WebDriverSession();

  /// Runs `script` as a function body in the current page; its return value.
  nlohmann::json execute(const std::string& script, const nlohmann::json& args = nlohmann::json::array());
  /// Runs `script` with a callback as its last argument; the value passed to it.
  nlohmann::json execute_async(const std::string& script, const nlohmann::json& args = nlohmann::json::array());
  /// Calls a command through the page bridge: {"ok": bool, "value": answer or rejection,
  /// "error_object": whether the rejection is an Error}.
  nlohmann::json invoke(const std::string& command, const nlohmann::json& args = nlohmann::json::object());
  std::vector<std::string> window_handles();
  void switch_to(const std::string& handle);
  std::string url();

private:
  nlohmann::json call(const std::string& method, const std::string& path, const nlohmann::json& body);

  int port_ = 0;
  std::unique_ptr<Child> driver_;
  std::string session_;
};

}  // namespace tallora::window_testing
