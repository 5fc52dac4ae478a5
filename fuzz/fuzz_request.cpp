// Fuzzes the bridge's decoding of a request: the JSON text of the arguments, the nesting bound,
// the permission check and every command's argument decoder. The first byte picks the command
// and the calling window; the rest is the arguments' text. No command body runs.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "context/window_labels.hpp"
#include "fuzz_checks.hpp"
#include "service/command_args.hpp"
#include "service/request_limits.hpp"
#include "shell/bridge.hpp"
#include "shell/command_table.hpp"

namespace {

using namespace tallora;
using fuzz::check;

// The application's windows, then a label that names none.
std::string window_of(std::size_t pick) {
  const auto& labels = context::WINDOW_LABELS;
  const std::size_t index = pick % (labels.size() + 1);
  return std::string(index < labels.size() ? labels[index] : std::string_view("devtools"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto table = shell::command_table();
  const shell::CommandSpec& command = table[data[0] % table.size()];
  const std::string window = window_of(data[0] / table.size());
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  const nlohmann::json args = nlohmann::json::parse(text, nullptr, false);
  (void)shell::permission_table().allows(window, command.name);
  if (args.is_object()) {
    for (const auto& [key, value] : args.items()) {
      if (shell::nests_deeper_than(value, shell::MAX_ARGUMENT_NESTING - 1)) return 0;  // refused before decoding
    }
  }
  try {
    const shell::BoundCommand bound = command.read(service::Arguments(command.name, args), window);
    check(static_cast<bool>(bound), "a decoder bound no handler");
  } catch (const service::ArgumentError& error) {
    const std::string_view message = error.what();
    check(message.starts_with("invalid args `"), "an argument error without the shell's form");
  }
  if (args.is_object() && args.contains("input") && args["input"].is_string()) {
    (void)service::expression_bound_failure(args["input"].get_ref<const std::string&>());
  }
  return 0;
}
