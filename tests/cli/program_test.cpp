// Runs the real `tallora` executable and checks its output, error output and exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/run_program.hpp"

namespace tallora {
namespace {

using testing::ProgramRun;
using testing::run_program;
using testing::RunOptions;
using testing::TempFolder;

const std::string BINARY = TALLORA_BINARY;

std::string usage_text() {
  const char* lines[] = {
      "Tallora 2.3.0 \xE2\x80\x94 a local-first calculator.",
      "",
      "USAGE:",
      "    tallora                     Open the calculator window",
      "    tallora <expression>        Evaluate and print the result",
      "    tallora -e <expression>     The same, when the expression looks like a flag",
      "",
      "OPTIONS:",
      "    -h, --help                  Print this help",
      "    -V, --version               Print the version",
      "",
      "EXAMPLES:",
      "    tallora '2 + 2'",
      "    tallora 'sqrt(2) * 1e3'",
      "    tallora -e '-5 + 3'",
      "",
      "Nothing you calculate leaves this device.",
  };
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\n";
  return text;
}

struct ProgramCase {
  std::vector<std::string> args;
  std::string out;
  std::string err;
  int status;
};

std::string describe(const std::vector<std::string>& args) {
  std::string shown = "tallora";
  for (const auto& a : args) shown += " [" + a + "]";
  return shown;
}

void expect_run(const ProgramCase& c) {
  const ProgramRun run = run_program(BINARY, c.args);
  EXPECT_FALSE(run.timed_out) << describe(c.args);
  EXPECT_EQ(run.signal, 0) << describe(c.args);
  EXPECT_EQ(run.out, c.out) << describe(c.args);
  EXPECT_EQ(run.err, c.err) << describe(c.args);
  EXPECT_EQ(run.status, c.status) << describe(c.args);
}

TEST(Program, UsageAndVersionGoToStandardOutputWithStatusZero) {
  const std::string usage = usage_text();
  const std::string version = "tallora 2.3.0\n";
  const ProgramCase cases[] = {
      {{"-h"}, usage, "", 0},
      {{"--help"}, usage, "", 0},
      {{"--HELP"}, usage, "", 0},
      {{"-x"}, usage, "", 0},
      {{"-"}, usage, "", 0},
      {{"-5+3"}, usage, "", 0},
      {{"-e"}, usage, "", 0},
      {{"--minimized", "--eval"}, usage, "", 0},
      {{"-V"}, version, "", 0},
      {{"--version"}, version, "", 0},
      {{"-psn_0_1234", "-V", "2 + 2"}, version, "", 0},
  };
  for (const auto& c : cases) expect_run(c);
}

TEST(Program, EvaluatesTheFirstExpressionWithFixedSettings) {
  const ProgramCase cases[] = {
      {{"2 + 2"}, "4\n", "", 0},
      {{"sqrt(2) * 1e3"}, "1414.213562373095\n", "", 0},
      {{"-e", "-5 + 3"}, "-2\n", "", 0},
      {{"--eval", "-5+3"}, "-2\n", "", 0},
      {{"--minimized", "1+1"}, "2\n", "", 0},
      {{"-psn_0_1234", "1+1"}, "2\n", "", 0},
      {{"2 + 2", "3 + 3"}, "4\n", "", 0},
      {{" 7 * 6 "}, "42\n", "", 0},
      // Radians, 16 significant digits, no digit grouping, "." and "," read inside numbers.
      {{"sin(pi/2)"}, "1\n", "", 0},
      {{"1/3"}, "0.3333333333333333\n", "", 0},
      {{"2^100"}, "1.267650600228229e30\n", "", 0},
      {{"1234567"}, "1234567\n", "", 0},
      {{"1,234.5"}, "1234.5\n", "", 0},
      {{"5 m to km"}, "0.005 km\n", "", 0},
  };
  for (const auto& c : cases) expect_run(c);
}

TEST(Program, EngineErrorsGoToStandardErrorWithStatusOne) {
  const ProgramCase cases[] = {
      // Complex mode is off: `i` is no built-in name.
      {{"2 + i"}, "", "tallora: `i` isn't defined yet. Write `i = ` a value to define it, or check the spelling.\n", 1},
      {{"-e", "--minimized"},
       "",
       "tallora: `minimized` isn't defined yet. Write `minimized = ` a value to define it, or check the spelling.\n",
       1},
      {{"2 +"}, "", "tallora: Expected a number, name, or `(` at character 3\n", 1},
      {{"1/0"}, "", "tallora: Cannot divide by zero. Change the denominator and try again.\n", 1},
      // Positions count characters of the trimmed text, not bytes.
      {{"  2 \xC3\x97 \xCF\x80"}, "", "tallora: Unexpected character `\xCF\x80` at character 4\n", 1},
  };
  for (const auto& c : cases) expect_run(c);
}

TEST(Program, BlankExpressionFailsWithStatusOne) {
  const std::string err = "tallora: no expression given\n";
  const ProgramCase cases[] = {
      {{""}, "", err, 1},
      {{"   "}, "", err, 1},
      {{"-e", " \t\n "}, "", err, 1},
      {{"--minimized", "\xC2\xA0"}, "", err, 1},
  };
  for (const auto& c : cases) expect_run(c);
}

TEST(Program, RefusesArgumentsThatAreNotUtf8) {
  const ProgramCase cases[] = {
      {{"1 + \xFF"}, "", "tallora: argument 1 is not valid UTF-8 text\n", 1},
      {{"-V", "\xC0\xAF"}, "", "tallora: argument 2 is not valid UTF-8 text\n", 1},
      {{"--minimized", "-psn_\xED\xA0\x80"}, "", "tallora: argument 2 is not valid UTF-8 text\n", 1},
  };
  for (const auto& c : cases) expect_run(c);
}

// A copy of the program next to a module of the desktop's file name.
class WindowModeModule : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::copy_file(BINARY, program_);
    std::filesystem::permissions(program_, std::filesystem::perms::owner_all);
  }
  TempFolder folder_;
  std::string program_ = folder_.path() + "/tallora";
  std::string module_ = folder_.path() + "/libtallora-desktop.so";
};

// A build with the desktop layer has the module beside the program; a copy elsewhere has none.
TEST_F(WindowModeModule, WindowModeWithoutDesktopModuleFails) {
  const std::string err = "tallora: this build has no window mode\n";
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{}, {"--minimized"}, {"-psn_0_1234", "--minimized"}}) {
    const ProgramRun run = run_program(program_, args);
    EXPECT_EQ(run.out, "") << describe(args);
    EXPECT_EQ(run.err, err) << describe(args);
    EXPECT_EQ(run.status, 1) << describe(args);
  }
}

TEST_F(WindowModeModule, RunsTheModuleEntryWithTheProcessArguments) {
  std::filesystem::copy_file(TALLORA_FAKE_DESKTOP, module_);
  const ProgramRun run = run_program(program_, {"--minimized", "-psn_1"});
  EXPECT_EQ(run.out, "desktop: --minimized -psn_1\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 7);
}

TEST_F(WindowModeModule, ReportsAModuleThatCannotBeLoaded) {
  std::ofstream(module_) << "not a shared object";
  const ProgramRun run = run_program(program_, {});
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(run.err.starts_with("tallora: the window mode could not be loaded: ")) << run.err;
  EXPECT_TRUE(run.err.ends_with("\n")) << run.err;
  EXPECT_EQ(run.status, 1);
}

TEST(Program, ClosedOrBrokenStandardOutputIsReportedNotFatal) {
  for (const auto& args : {std::vector<std::string>{"-V"}, std::vector<std::string>{"-h"}}) {
    RunOptions closed;
    closed.close_stdout = true;
    const ProgramRun a = run_program(BINARY, args, closed);
    EXPECT_FALSE(a.timed_out);
    EXPECT_EQ(a.signal, 0);
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(a.err, "tallora: could not write to standard output: Bad file descriptor\n");

    RunOptions gone;
    gone.stdout_reader_gone = true;
    const ProgramRun b = run_program(BINARY, args, gone);
    EXPECT_FALSE(b.timed_out);
    EXPECT_EQ(b.signal, 0);
    EXPECT_EQ(b.status, 1);
    EXPECT_EQ(b.err, "tallora: could not write to standard output: Broken pipe\n");
  }
}

#if TALLORA_USES_MIMALLOC
// The dynamic linker's own trace shows which library every reference to malloc was bound to.
TEST(Program, MallocIsMimalloc) {
  RunOptions options;
  options.env = {{"LD_DEBUG", "bindings"}, {"LD_BIND_NOW", "1"}};
  const ProgramRun run = run_program(BINARY, {"-V"}, options);
  ASSERT_EQ(run.status, 0);
  int bindings = 0;
  std::size_t at = 0;
  while ((at = run.err.find("symbol `malloc'", at)) != std::string::npos) {
    const std::size_t line_start = run.err.rfind('\n', at) + 1;
    const std::string line = run.err.substr(line_start, at - line_start);
    EXPECT_NE(line.find("libmimalloc"), std::string::npos) << line;
    ++bindings;
    ++at;
  }
  EXPECT_GT(bindings, 0);
}
#endif

}  // namespace
}  // namespace tallora
