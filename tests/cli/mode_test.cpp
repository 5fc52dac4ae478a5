#include "cli/mode.hpp"

#include "cli/reply.hpp"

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

namespace {

// The command line takes expressions up to the service's bound, counted in characters.
TEST(Reply, AnExpressionOverTheBoundIsRefusedBeforeItIsEvaluated) {
  const std::string digits(4'000'000, '7');
  const std::string over = digits + "7";
  std::string accents;
  accents.reserve(8'000'000);
  for (int i = 0; i < 4'000'000; ++i) accents += "\xC3\xA9";  // é, two bytes each

  const auto refused = tallora::cli::reply(std::vector<std::string_view>{over});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->err, "tallora: This expression is longer than 4,000,000 characters. Shorten it and try again.\n");
  EXPECT_EQ(refused->status, 1);
  EXPECT_TRUE(refused->out.empty());

  for (const std::string* within : {&digits, static_cast<const std::string*>(&accents)}) {
    const auto evaluated = tallora::cli::reply(std::vector<std::string_view>{*within});
    ASSERT_TRUE(evaluated);
    EXPECT_EQ(evaluated->status, 1);
    EXPECT_FALSE(evaluated->err.starts_with("tallora: This expression is longer")) << evaluated->err.substr(0, 80);
  }
}

}  // namespace
