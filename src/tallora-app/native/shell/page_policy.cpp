#include "shell/page_policy.hpp"

namespace tallora::shell {

std::string page_policy(std::string_view policy, std::span<const std::string_view> sources) {
  std::string added;
  for (const auto source : sources) {
    added += ' ';
    added += source;
  }
  // Directives are separated by ";"; find the one named script-src.
  std::size_t start = 0;
  while (start <= policy.size()) {
    auto end = policy.find(';', start);
    if (end == std::string_view::npos) {
      end = policy.size();
    }
    const auto directive = policy.substr(start, end - start);
    const auto name_at = directive.find_first_not_of(' ');
    if (name_at != std::string_view::npos && directive.substr(name_at).starts_with("script-src") &&
        (directive.size() == name_at + 10 || directive[name_at + 10] == ' ')) {
      std::string result(policy.substr(0, end));
      result += added;
      result += policy.substr(end);
      return result;
    }
    start = end + 1;
  }
  std::string result(policy);
  result += result.empty() ? "script-src 'self'" : "; script-src 'self'";
  return result + added;
}

}  // namespace tallora::shell
