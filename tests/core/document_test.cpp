#include "tallora-core/document.hpp"

#include <gtest/gtest.h>

namespace tallora {
namespace {

CalculationSettings calc(ParsingMode mode = ParsingMode::Auto) {
  CalculationSettings s;
  s.parsing_mode = mode;
  s.locale = LocaleSettings{"en-US", U'.', U','};
  return s;
}

DisplaySettings display() {
  DisplaySettings d;
  d.locale = LocaleSettings{"en-US", U'.', U','};
  return d;
}

std::string shown(const LineResult& r) { return r.value ? r.value->displayed_text : "<none>"; }

bool all_none(const LineResult& r) { return !r.value && !r.assigned && !r.error && !r.error_kind; }

std::vector<LineResult> run(const std::vector<std::string>& lines, bool automatic_ans = true,
                            ParsingMode mode = ParsingMode::Auto) {
  DocumentCache cache;
  return cache.evaluate(lines, calc(mode), display(), automatic_ans);
}

TEST(Document, AssignmentsBlankLinesAndLineVariables) {
  const auto r = run({"a = 2", "", "a * 3", "line1 * 3", "line2"});
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(shown(r[0]), "2");
  EXPECT_EQ(r[0].assigned, "a");
  EXPECT_TRUE(all_none(r[1]));
  EXPECT_EQ(shown(r[2]), "6");
  EXPECT_FALSE(r[2].assigned);
  EXPECT_EQ(shown(r[3]), "6");
  EXPECT_EQ(r[4].error_kind, "unknown-symbol");
}

TEST(Document, AnsFollowsTheAutomaticFlag) {
  const auto on = run({"2", "ans + 1"}, true);
  EXPECT_EQ(shown(on[1]), "3");
  const auto off = run({"2", "ans"}, false);
  EXPECT_EQ(off[1].error, "`ans` isn't defined yet. Write `ans = ` a value to define it, or check the spelling.");
  EXPECT_EQ(off[1].error_kind, "unknown-symbol");
}

TEST(Document, NotesTrimmingAndPositionsInTheTrimmedLine) {
  const auto r = run({"# note", "   ", "  x = 4  ", "  2 +", "x"});
  EXPECT_TRUE(all_none(r[0]));
  EXPECT_TRUE(all_none(r[1]));
  EXPECT_EQ(r[2].assigned, "x");
  EXPECT_EQ(r[3].error, "Expected a number, name, or `(` at character 3");
  EXPECT_EQ(r[3].error_kind, "parse");
  EXPECT_EQ(shown(r[4]), "4");
}

TEST(Document, ReservedNamesCannotBeAssigned) {
  for (const char* line : {"pi = 3", "sin = 1", "km = 2", "C = 1", "to = 1", "ans = 1", "line3 = 1", "i = 2", "_c = 1",
                           "e = 1", "F = 1", "line007 = 1"}) {
    const auto r = run({line});
    const std::string name(line, std::string_view(line).find(' '));
    EXPECT_EQ(r[0].error, "`" + name + "` is a built-in name. Choose a different variable name.") << line;
    EXPECT_EQ(r[0].error_kind, "reserved-symbol");
  }
  for (const char* line : {"line = 1", "lines = 1", "x_1 = 1"}) EXPECT_TRUE(run({line})[0].value) << line;
}

TEST(Document, AssignmentWithoutValue) {
  EXPECT_EQ(run({"x ="})[0].error, "`x` needs a value after `=` at character 0");
}

TEST(Document, ConversionInAssignmentByMode) {
  const auto auto_mode = run({"x = 5 m to km"});
  EXPECT_EQ(auto_mode[0].assigned, "x");
  EXPECT_EQ(shown(auto_mode[0]), "0.005 km");
  EXPECT_EQ(run({"x = 5 m to km"}, true, ParsingMode::Strict)[0].error_kind, "parse");
}

TEST(Document, OnlyTheFirstFiveHundredLinesAreEvaluated) {
  std::vector<std::string> lines(501, "1");
  lines.push_back("line500 + 1");
  lines.push_back("line501");
  const auto r = run(lines);
  EXPECT_EQ(shown(r[499]), "1");
  EXPECT_TRUE(all_none(r[500]));
  EXPECT_TRUE(all_none(r[501]));  // beyond the limit too, whatever it says
  EXPECT_TRUE(all_none(r[502]));
}

TEST(Document, FailedLinesBindNothing) {
  const auto r = run({"1/0", "line1 + 1", "y = 1/0", "y"});
  EXPECT_EQ(r[0].error_kind, "division-by-zero");
  EXPECT_EQ(r[1].error_kind, "unknown-symbol");
  EXPECT_EQ(r[3].error_kind, "unknown-symbol");
}

TEST(Document, ReusesTheUnchangedPrefix) {
  DocumentCache cache;
  // A variable that changes meaning between calls shows whether a line was evaluated again.
  std::vector<std::string> lines = {"a = 1", "b = a + 1", "c = b + 1"};
  const auto first = cache.evaluate(lines, calc(), display(), true);
  EXPECT_EQ(shown(first[2]), "3");
  EXPECT_EQ(cache.evaluate(lines, calc(), display(), true), first);

  lines[1] = "b = a + 10";
  const auto edited = cache.evaluate(lines, calc(), display(), true);
  EXPECT_EQ(shown(edited[0]), "1");
  EXPECT_EQ(shown(edited[2]), "12");

  // Deleting lines keeps the rest; appending evaluates against the kept environments.
  lines.pop_back();
  EXPECT_EQ(cache.evaluate(lines, calc(), display(), true).size(), 2u);
  lines.push_back("b * 2 + ans");
  EXPECT_EQ(shown(cache.evaluate(lines, calc(), display(), true)[2]), "33");

  // A display-only change re-evaluates every line with the new settings.
  DisplaySettings d = display();
  d.output_format = OutputFormat::Scientific;
  const auto again = cache.evaluate(lines, calc(), d, true);
  EXPECT_NE(shown(again[2]), "33");
}

// The cache undoes the bindings of the lines it drops; after any sequence of edits it must answer
// what a new cache answers for the same lines.
TEST(Document, EditedDocumentsMatchFreshOnes) {
  const std::vector<std::vector<std::string>> steps = {
      {"x = 1", "x = 2", "x", "ans", "y = x + ans"},
      {"x = 1", "x = 1/0", "x", "ans", "y = x + ans"},  // x and ans come back from line 1
      {"x = 1", "x = 1/0", "x"},
      {"x = 1", "x = 1/0", "ans + x", "z = 3", "z + line4"},
      {"x = 1", "", "line1 + 5", "z = 3", "line3"},
      {"x = 1", "", "line1 + 5"},  // z and line4 gone
      {"x = 1", "", "line1 + 5", "z", "line4", "ans"},
      {"x = 1", "# x = 7", "x = x + 1", "x = x * 10", "x"},
      {"x = 1", "# x = 7", "x = x + 1", "x"},
      {"x = 1", "# x = 7", "x = x + 1", "x", "x * 10"},
      {"x"},
      {},
      {"x = 4", "x * ans"},
  };
  for (bool automatic_ans : {true, false}) {
    DocumentCache cache;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const auto got = cache.evaluate(steps[i], calc(), display(), automatic_ans);
      EXPECT_EQ(got, run(steps[i], automatic_ans)) << "step " << i << " ans " << automatic_ans;
    }
  }
  // The same steps, by hand, where the undo matters.
  DocumentCache cache;
  EXPECT_EQ(shown(cache.evaluate(steps[0], calc(), display(), true)[4]), "4");
  const auto failed_middle = cache.evaluate(steps[1], calc(), display(), true);
  EXPECT_EQ(shown(failed_middle[2]), "1");
  EXPECT_EQ(shown(failed_middle[4]), "2");
  cache.evaluate(steps[4], calc(), display(), true);
  const auto dropped = cache.evaluate(steps[6], calc(), display(), true);
  EXPECT_EQ(dropped[3].error_kind, "unknown-symbol");
  EXPECT_EQ(dropped[4].error_kind, "unknown-symbol");
  EXPECT_EQ(shown(dropped[5]), "6");
  cache.evaluate(steps[7], calc(), display(), true);
  EXPECT_EQ(shown(cache.evaluate(steps[9], calc(), display(), true)[4]), "20");
}

}  // namespace
}  // namespace tallora
