#include "cli/mode.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tallora::cli {
namespace {

using Kind = Mode::Kind;

struct ModeCase {
  std::vector<std::string_view> args;
  Kind kind;
  std::string_view expression;
};

TEST(ChooseMode, FirstArgumentAfterLaunchArgumentsDecides) {
  const ModeCase cases[] = {
      {{}, Kind::Window, ""},
      {{"--minimized"}, Kind::Window, ""},
      {{"-psn_0_1234", "--minimized", "-psn_"}, Kind::Window, ""},
      {{"-h"}, Kind::Usage, ""},
      {{"--help"}, Kind::Usage, ""},
      {{"--HELP"}, Kind::Usage, ""},
      {{"-x"}, Kind::Usage, ""},
      {{"-"}, Kind::Usage, ""},
      {{"-5+3"}, Kind::Usage, ""},
      {{"-H"}, Kind::Usage, ""},
      {{"-v"}, Kind::Usage, ""},
      {{"-V"}, Kind::Version, ""},
      {{"--version"}, Kind::Version, ""},
      {{"--minimized", "-V"}, Kind::Version, ""},
      {{"-e"}, Kind::Usage, ""},
      {{"--eval"}, Kind::Usage, ""},
      {{"--minimized", "-e"}, Kind::Usage, ""},
      {{"-e", "-5+3"}, Kind::Evaluate, "-5+3"},
      {{"--eval", "-5+3", "ignored"}, Kind::Evaluate, "-5+3"},
      // The argument after -e is taken whatever it is, launch arguments included.
      {{"-e", "--minimized"}, Kind::Evaluate, "--minimized"},
      {{"-e", "-psn_1"}, Kind::Evaluate, "-psn_1"},
      {{"-e", "-h"}, Kind::Evaluate, "-h"},
      {{"-e", ""}, Kind::Evaluate, ""},
      {{"--minimized", "1+1"}, Kind::Evaluate, "1+1"},
      {{"-psn_0_1234", "1+1"}, Kind::Evaluate, "1+1"},
      {{"2 + 2", "3 + 3"}, Kind::Evaluate, "2 + 2"},
      {{"2 + 2", "-h"}, Kind::Evaluate, "2 + 2"},
      {{""}, Kind::Evaluate, ""},
      {{" -5"}, Kind::Evaluate, " -5"},
      // Only the exact launch argument is skipped.
      {{"--minimized=1"}, Kind::Usage, ""},
      {{"-psn"}, Kind::Usage, ""},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (auto a : c.args) shown += "[" + std::string(a) + "]";
    const Mode mode = choose_mode(c.args);
    EXPECT_EQ(mode.kind, c.kind) << shown;
    EXPECT_EQ(mode.expression, c.expression) << shown;
  }
}

}  // namespace
}  // namespace tallora::cli
