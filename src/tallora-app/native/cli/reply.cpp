#include "cli/reply.hpp"

#include <new>

#include "cli/evaluate_once.hpp"
#include "cli/mode.hpp"
#include "service/request_limits.hpp"
#include "tallora-core/utf8.hpp"

namespace tallora::cli {

namespace {

Reply success(std::string_view line) { return {std::string(line) + '\n', {}, 0}; }
Reply failure(std::string_view message) { return {{}, "tallora: " + std::string(message) + '\n', 1}; }

}  // namespace

std::optional<Reply> reply(std::span<const std::string_view> args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!is_valid_utf8(args[i])) return failure("argument " + std::to_string(i + 1) + " is not valid UTF-8 text");
  }

  const Mode mode = choose_mode(args);
  switch (mode.kind) {
    case Mode::Kind::Window: return std::nullopt;
    case Mode::Kind::Usage: return success(USAGE_TEXT);
    case Mode::Kind::Version: return success(VERSION_TEXT);
    case Mode::Kind::Evaluate: break;
  }
  if (auto too_long = service::expression_bound_failure(mode.expression)) return failure(*too_long);
  try {
    const Answer answer = evaluate_once(mode.expression);
    return answer.ok ? success(answer.text) : failure(answer.text);
  } catch (const std::bad_alloc&) {
    return failure("out of memory");
  }
}

}  // namespace tallora::cli
