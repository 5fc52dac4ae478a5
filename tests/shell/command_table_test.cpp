#include "shell/command_table.hpp"

#include <gtest/gtest.h>

#include <map>
#include <new>
#include <set>
#include <stdexcept>

#include "shell/dispatcher.hpp"
#include "shell_fixture.hpp"
#include "support/wire_records.hpp"

namespace tallora::shell {
namespace {

using nlohmann::json;
using testing::answer_text;
using testing::ShellFixture;

// The argument keys of the pages' commands, in the order they are read. Every command not
// listed reads none.
const std::map<std::string, std::vector<std::string>, std::less<>>& keys_of_commands() {
  static const std::map<std::string, std::vector<std::string>, std::less<>> keys = {
      {"evaluate_expression",
       {"input", "calculationSettings", "displaySettings", "automaticAns", "commitResult", "lastResult"}},
      {"evaluate_document_lines", {"lines", "calculationSettings", "displaySettings", "automaticAns"}},
      {"save_preferences", {"preferences", "ifAbsent"}},
      {"save_workspace", {"workspace", "ifAbsent"}},
      {"insert_scientific_constant", {"identifier"}},
      {"show_settings_window", {"category"}},
      {"set_window_background", {"color"}},
      {"apply_widget_shortcut", {"shortcut", "enabled"}},
      {"open_external", {"url"}},
      {"plugin:event|listen", {"event"}},
      {"plugin:event|unlisten", {"event", "eventId"}},
  };
  return keys;
}

TEST(CommandTable, TheDecodersReadExactlyTheKeysOfEachCommandInOrder) {
  for (const CommandSpec& command : command_table()) {
    const auto listed = keys_of_commands().find(command.name);
    const std::vector<std::string> expected =
        listed == keys_of_commands().end() ? std::vector<std::string>{} : listed->second;
    EXPECT_EQ(argument_keys(command), expected) << command.name;
  }
}

TEST(CommandTable, NamesAreUniqueAndOnlyTheEvaluationsRunOnWorkers) {
  std::set<std::string_view> names;
  for (const CommandSpec& command : command_table()) {
    EXPECT_TRUE(names.insert(command.name).second) << command.name;
    const bool evaluation = command.name == "evaluate_expression" || command.name == "evaluate_document_lines";
    EXPECT_EQ(command.runs_on == RunsOn::worker, evaluation) << command.name;
    EXPECT_NE(command.windows, 0) << command.name << " is granted to no window";
  }
  EXPECT_EQ(names.size(), 35u);
  EXPECT_EQ(granted_windows("made_up"), context::NO_WINDOW);
  EXPECT_EQ(granted_windows("Evaluate_Expression"), context::NO_WINDOW);
}

TEST(CommandTable, TheExportNamesEveryCommandWithItsWindowsAndKeys) {
  const json exported = json::parse(command_table_json());
  ASSERT_EQ(exported.size(), command_table().size());
  EXPECT_EQ(exported["evaluate_expression"]["windows"], json({"main", "settings", "widget"}));
  EXPECT_EQ(exported["take_settings_category"]["windows"], json({"settings"}));
  EXPECT_EQ(exported["plugin:window|start_dragging"]["windows"], json({"widget"}));
  EXPECT_EQ(exported["apply_widget_shortcut"]["arguments"], json({"shortcut", "enabled"}));
  EXPECT_EQ(exported["load_workspace"]["arguments"], json::array());
}

// ---- the dispatcher answers every command once, whatever its handler does ----

template <class Failure>
BoundCommand throws(const service::Arguments&, const std::string&) {
  return [](Services&) -> CommandResult {
    if constexpr (std::is_same_v<Failure, int>) {
      throw 7;
    } else if constexpr (std::is_same_v<Failure, std::bad_alloc>) {
      throw std::bad_alloc();
    } else {
      throw Failure("the disk caught fire");
    }
  };
}

BoundCommand fails_to_read(const service::Arguments& args, const std::string&) {
  (void)args.get<std::string>("input");
  throw std::bad_alloc();
}

constexpr std::uint8_t ALL = context::MAIN | context::SETTINGS | context::WIDGET;

// clang-format off
constexpr CommandSpec FAILING[] = {
    {"out_of_memory_now",   ALL, RunsOn::main_loop, throws<std::bad_alloc>},
    {"out_of_memory_later", ALL, RunsOn::worker,    throws<std::bad_alloc>},
    {"record_later",        ALL, RunsOn::worker,    throws<std::bad_alloc>, Rejection::error_record},
    {"runtime_now",         ALL, RunsOn::main_loop, throws<std::runtime_error>},
    {"runtime_later",       ALL, RunsOn::worker,    throws<std::runtime_error>},
    {"odd_later",           ALL, RunsOn::worker,    throws<int>},
    {"reading_fails",       ALL, RunsOn::worker,    fails_to_read},
};
// clang-format on

TEST(Dispatcher, EveryCommandIsAnsweredOnceWhateverItsHandlerThrows) {
  ShellFixture shell;
  Dispatcher dispatcher(shell.host.services(), FAILING);
  const std::string out_of_memory =
      "\"Tallora ran out of memory. Close other programs or shorten the input, then try again.\"";
  const std::map<std::string, std::string> expected = {
      {"out_of_memory_now", "error " + out_of_memory},
      {"out_of_memory_later", "error " + out_of_memory},
      {"record_later",
       "error {\"kind\":\"internal\",\"message\":\"Tallora ran out of memory. Close other programs or shorten the "
       "input, then try again.\"}"},
      {"runtime_now", "error \"Tallora could not finish the command: the disk caught fire\""},
      {"runtime_later", "error \"Tallora could not finish the command: the disk caught fire\""},
      {"odd_later", "error \"Tallora could not finish the command.\""},
      {"reading_fails", "error " + out_of_memory},
  };
  for (const auto& [name, answer] : expected) {
    std::vector<std::string> answers;
    ASSERT_TRUE(dispatcher.invoke_handler(name, {{"input", "1"}}, "main", Responder([&](CommandResult result) {
                                            answers.push_back(answer_text(result));
                                          })));
    shell.workers.run_all();
    EXPECT_EQ(answers, std::vector<std::string>{answer}) << name;
  }
}

// A pool whose queue cannot take the task: the command is still answered.
class RefusingRunner final : public TaskRunner {
public:
  void spawn(std::function<void()>) override { throw std::bad_alloc(); }
};

TEST(Dispatcher, AWorkerTaskThatCannotBeQueuedIsAnsweredAtOnce) {
  ShellFixture shell;
  RefusingRunner refusing;
  Services services{shell.context, shell.desktop.app, refusing, shell.host.services().state, shell.saved};
  Dispatcher dispatcher(services);
  std::vector<std::string> answers;
  EXPECT_TRUE(dispatcher.invoke_handler("evaluate_expression", testing::evaluate_expression_args(), "main",
                                        Responder([&](CommandResult r) { answers.push_back(answer_text(r)); })));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].starts_with("error {\"kind\":\"internal\"")) << answers[0];
}

}  // namespace
}  // namespace tallora::shell
