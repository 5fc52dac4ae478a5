#include "webdriver.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace tallora::window_testing {

namespace {

int free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

/// One HTTP/1.1 exchange on the loopback; the status and the body (chunks joined).
std::pair<int, std::string> http(int port, const std::string& method, const std::string& path,
                                 const std::string& body) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return {0, ""};
  }
  const std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                              "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                              "\r\n\r\n" + body;
  (void)!write(fd, request.data(), request.size());
  std::string response;
  char chunk[8192];
  ssize_t got = 0;
  while ((got = read(fd, chunk, sizeof chunk)) > 0) {
    response.append(chunk, static_cast<std::size_t>(got));
  }
  close(fd);
  const auto head_end = response.find("\r\n\r\n");
  if (head_end == std::string::npos || response.size() < 12) {
    return {0, ""};
  }
  const int status = std::stoi(response.substr(9, 3));
  std::string head = response.substr(0, head_end);
  std::string payload = response.substr(head_end + 4);
  for (auto& c : head) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (head.find("transfer-encoding: chunked") != std::string::npos) {
    std::string joined;
    std::size_t at = 0;
    for (;;) {
      const auto line_end = payload.find("\r\n", at);
      const auto size = std::stoul(payload.substr(at, line_end - at), nullptr, 16);
      if (size == 0) {
        break;
      }
      joined += payload.substr(line_end + 2, size);
      at = line_end + 2 + size + 2;
    }
    payload = joined;
  }
  return {status, payload};
}

}  // namespace

WebDriverSession::WebDriverSession(const std::string& program, const Environment& environment) {
  // The port is free when probed, but a test running beside this one may take it before the
  // driver listens; the driver then ends at once, and another port is tried.
  for (int attempt = 1;; ++attempt) {
    port_ = free_port();
    driver_ = std::make_unique<Child>(
        std::vector<std::string>{"/usr/bin/WebKitWebDriver", "--port=" + std::to_string(port_)}, environment);
    if (wait_until([this] { return !driver_->running() || http(port_, "GET", "/status", "").first == 200; }, 10s) &&
        driver_->running()) {
      break;
    }
    if (attempt == 5) throw std::runtime_error("WebKitWebDriver did not start");
  }
  const nlohmann::json capabilities = {
      {"capabilities",
       {{"alwaysMatch",
         {{"browserName", "tallora"},
          {"webkitgtk:browserOptions", {{"binary", program}, {"args", nlohmann::json::array()}}}}}}}};
  session_ = call("POST", "/session", capabilities)["sessionId"].get<std::string>();
}

WebDriverSession::~WebDriverSession() {
  if (!session_.empty()) {
    (void)http(port_, "DELETE", "/session/" + session_, "");
  }
}

nlohmann::json WebDriverSession::call(const std::string& method, const std::string& path, const nlohmann::json& body) {
  const auto [status, text] = http(port_, method, path, body.is_null() ? "" : body.dump());
  const auto answer = nlohmann::json::parse(text, nullptr, false);
  if (status != 200 || answer.is_discarded() || !answer.contains("value")) {
    throw std::runtime_error("WebDriver " + method + " " + path + " answered " + std::to_string(status) + ": " + text);
  }
  return answer["value"];
}

nlohmann::json WebDriverSession::execute(const std::string& script, const nlohmann::json& args) {
  return call("POST", "/session/" + session_ + "/execute/sync", {{"script", script}, {"args", args}});
}

nlohmann::json WebDriverSession::execute_async(const std::string& script, const nlohmann::json& args) {
  return call("POST", "/session/" + session_ + "/execute/async", {{"script", script}, {"args", args}});
}

nlohmann::json WebDriverSession::invoke(const std::string& command, const nlohmann::json& args) {
  return execute_async(R"(
    const [command, args, done] = arguments;
    window.__TALLORA__.invoke(command, args).then(
        (value) => done({ok: true, value: value === undefined ? null : value}),
        (error) => done({ok: false, value: error, error_object: error instanceof Error}));
  )",
                       nlohmann::json::array({command, args}));
}

std::vector<std::string> WebDriverSession::window_handles() {
  return call("GET", "/session/" + session_ + "/window/handles", nullptr).get<std::vector<std::string>>();
}

void WebDriverSession::switch_to(const std::string& handle) {
  (void)call("POST", "/session/" + session_ + "/window", {{"handle", handle}});
}

std::string WebDriverSession::url() { return call("GET", "/session/" + session_ + "/url", nullptr).get<std::string>(); }

}  // namespace tallora::window_testing
