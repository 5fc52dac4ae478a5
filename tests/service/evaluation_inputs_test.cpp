// Inputs at the edges of what the evaluation commands accept: wrong argument types, missing keys,
// documents of many lines and lines of a megabyte. Each answers; none crashes or holds a worker.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "evaluation_requests.hpp"
#include "service/evaluation_commands.hpp"
#include "service/request_limits.hpp"
#include "service/worker_pool.hpp"

namespace tallora::service {
namespace {

using nlohmann::json;
using namespace testing;

constexpr std::size_t MEGABYTE = 1 << 20;
// Inputs that cost per token stay at 64 KiB to keep the run short under the sanitizers.
constexpr std::size_t MANY_TOKENS = 1 << 16;

std::string argument_error(const std::string& key, const std::string& command, const std::string& reason) {
  return json("invalid args `" + key + "` for command `" + command + "`: " + reason).dump();
}

struct Command {
  const char* name;
  CommandResult (*run)(AppState&, const json&);
  json valid;
};

std::vector<Command> commands() {
  return {{"evaluate_expression", evaluate_expression, expression_args("1", true, true)},
          {"evaluate_document_lines", evaluate_document_lines, document_args({"1"})}};
}

TEST(EvaluationInputs, MissingKeysAnswerTheArgumentError) {
  for (const auto& command : commands()) {
    for (const auto& [key, value] : command.valid.items()) {
      json args = command.valid;
      args.erase(key);
      AppState state;
      EXPECT_EQ(
          command.run(state, args).json(),
          argument_error(key, command.name, "command " + std::string(command.name) + " missing required key " + key));
    }
    // Arguments that are no object lack every key: the first one read is reported.
    const std::string first = std::string(command.name) == "evaluate_expression" ? "input" : "lines";
    for (const json& args : {json(nullptr), json::array({"1"}), json("1"), json(7)}) {
      AppState state;
      EXPECT_EQ(command.run(state, args).json(),
                argument_error(first, command.name,
                               "command " + std::string(command.name) + " missing required key " + first));
    }
  }
}

TEST(EvaluationInputs, WrongTypesAnswerTheArgumentError) {
  struct Case {
    const char* command;
    const char* key;
    json value;
    const char* reason;
  };
  const Case cases[] = {
      {"evaluate_expression", "input", 5, "invalid type: integer `5`, expected a string"},
      {"evaluate_expression", "input", nullptr, "invalid type: null, expected a string"},
      {"evaluate_expression", "calculationSettings", "x",
       "invalid type: string \"x\", expected struct CalculationSettings"},
      {"evaluate_expression", "calculationSettings", nullptr,
       "invalid type: null, expected struct CalculationSettings"},
      {"evaluate_expression", "displaySettings", true, "invalid type: boolean `true`, expected struct DisplaySettings"},
      {"evaluate_expression", "automaticAns", "yes", "invalid type: string \"yes\", expected a boolean"},
      {"evaluate_expression", "automaticAns", nullptr, "invalid type: null, expected a boolean"},
      {"evaluate_expression", "commitResult", 1, "invalid type: integer `1`, expected a boolean"},
      {"evaluate_expression", "lastResult", json::array(), "invalid type: sequence, expected a string"},
      {"evaluate_expression", "lastResult", 2.5, "invalid type: floating point `2.5`, expected a string"},
      {"evaluate_document_lines", "lines", "1", "invalid type: string \"1\", expected a sequence"},
      {"evaluate_document_lines", "lines", json::object(), "invalid type: map, expected a sequence"},
      {"evaluate_document_lines", "lines", json::array({"1", nullptr}), "invalid type: null, expected a string"},
      {"evaluate_document_lines", "lines", json::array({json::array()}), "invalid type: sequence, expected a string"},
      {"evaluate_document_lines", "calculationSettings", 0,
       "invalid type: integer `0`, expected struct CalculationSettings"},
      {"evaluate_document_lines", "displaySettings", "auto",
       "invalid type: string \"auto\", expected struct DisplaySettings"},
      {"evaluate_document_lines", "automaticAns", json::object(), "invalid type: map, expected a boolean"},
  };
  for (const auto& c : cases) {
    for (const auto& command : commands()) {
      if (std::string(command.name) != c.command) continue;
      json args = command.valid;
      args[c.key] = c.value;
      AppState state;
      EXPECT_EQ(command.run(state, args).json(), argument_error(c.key, c.command, c.reason)) << c.key;
    }
  }
  // Keys are read in order: the first bad one is reported, and a refused commit stores nothing.
  AppState state;
  json args = expression_args("7", true, true);
  args["automaticAns"] = 1;
  args["lastResult"] = 1;
  EXPECT_EQ(evaluate_expression(state, args).json(),
            argument_error("automaticAns", "evaluate_expression", "invalid type: integer `1`, expected a boolean"));
  args = expression_args("7", true, true);
  args["lastResult"] = false;
  EXPECT_FALSE(evaluate_expression(state, args).ok());
  EXPECT_EQ(json::parse(evaluate_expression(state, expression_args("ans")).json())["kind"], "unknown-symbol");
}

bool all_null(const json& line) {
  return line == json({{"value", nullptr}, {"assigned", nullptr}, {"error", nullptr}, {"error_kind", nullptr}});
}

TEST(EvaluationInputs, TenThousandLinesEvaluateTheFirstFiveHundred) {
  std::vector<std::string> lines(10'000, "ans + 1");
  lines[0] = "1";
  AppState state;
  auto answer = evaluate_document_lines(state, document_args(lines));
  ASSERT_TRUE(answer.ok());
  auto results = json::parse(answer.json());
  ASSERT_EQ(results.size(), 10'000u);
  EXPECT_EQ(results[499]["value"]["displayed_text"], "500");
  std::size_t none = 0;
  for (std::size_t j = 500; j < results.size(); ++j) none += all_null(results[j]) ? 1 : 0;
  EXPECT_EQ(none, 9'500u);

  // Editing a line past the limit changes nothing that is shown.
  lines.back() = "line500 * 1000";
  results = json::parse(evaluate_document_lines(state, document_args(lines)).json());
  EXPECT_EQ(results[499]["value"]["displayed_text"], "500");
  EXPECT_TRUE(all_null(results.back()));
}

// Lines of a megabyte, through the worker pool as the application runs them. Each answers an error
// or a value; afterwards the pool still answers.
TEST(EvaluationInputs, MegabyteLinesAnswer) {
  struct Case {
    const char* name;
    std::string text;
    const char* kind;  // error kind, or null for a value
  };
  std::string sums = "1";
  while (sums.size() < MANY_TOKENS) sums += "+1";
  const Case cases[] = {
      {"digits", std::string(MEGABYTE, '7'), "exact-too-large"},
      {"decimal digits", "0." + std::string(MEGABYTE, '3'), "exact-too-large"},
      {"open brackets", std::string(MEGABYTE, '('), "parse"},
      {"close brackets", std::string(MANY_TOKENS, ')'), "parse"},
      {"signs", std::string(MANY_TOKENS, '-') + "1", "parse"},
      {"one name", std::string(MEGABYTE, 'x'), "unknown-symbol"},
      {"exponent", "1e" + std::string(MEGABYTE, '9'), "parse"},
      {"sum", sums, nullptr},
  };
  AppState state;
  std::vector<std::string> expression_answers(std::size(cases));
  std::vector<std::string> document_answers(std::size(cases));
  {
    WorkerPool pool(4);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      pool.post([&, i] { expression_answers[i] = evaluate_expression(state, expression_args(cases[i].text)).json(); });
      pool.post([&, i] {
        document_answers[i] = evaluate_document_lines(state, document_args({"1", cases[i].text, "line1 + 1"})).json();
      });
    }
    pool.wait_idle();
    std::string after;
    pool.post([&] { after = evaluate_expression(state, expression_args("1 + 1")).json(); });
    pool.wait_idle();
    EXPECT_EQ(json::parse(after)["displayed_text"], "2");
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const json expression = json::parse(expression_answers[i]);
    const json document = json::parse(document_answers[i]);
    ASSERT_EQ(document.size(), 3u) << c.name;
    EXPECT_EQ(document[2]["value"]["displayed_text"], "2") << c.name;
    if (c.kind) {
      EXPECT_EQ(expression["kind"], c.kind) << c.name;
      EXPECT_EQ(document[1]["error_kind"], c.kind) << c.name;
    } else {
      // 1 and 32,768 more ones.
      EXPECT_EQ(expression["displayed_text"], "32769") << c.name;
      EXPECT_EQ(document[1]["value"]["displayed_text"], "32769") << c.name;
    }
  }
}

}  // namespace
}  // namespace tallora::service

namespace tallora::service {
namespace {

using nlohmann::json;
using namespace testing;

// What one request may carry: the bounds refuse with a sentence before anything is evaluated,
// and everything up to them is evaluated as before.
TEST(RequestBounds, AnExpressionOverItsBoundIsRefusedWithARecord) {
  AppState state;
  const std::string at_bound(MAX_EXPRESSION_CHARACTERS, '7');
  EXPECT_EQ(
      evaluate_expression(state, expression_args(at_bound + "7")).json(),
      R"({"kind":"internal","message":"This expression is longer than 4,000,000 characters. Shorten it and try again."})");
  EXPECT_EQ(json::parse(evaluate_expression(state, expression_args(at_bound)).json())["kind"], "exact-too-large");
}

TEST(RequestBounds, ARememberedResultOverTheBoundIsNoPreviousResult) {
  AppState state;
  json args = expression_args("ans + 1");
  args["lastResult"] = std::string(MAX_EXPRESSION_CHARACTERS + 1, '1');
  EXPECT_EQ(json::parse(evaluate_expression(state, args).json())["kind"], "unknown-symbol");
  args["lastResult"] = "41";
  EXPECT_EQ(json::parse(evaluate_expression(state, args).json())["displayed_text"], "42");
}

TEST(RequestBounds, ADocumentOverItsBoundsIsRefusedWithASentence) {
  AppState state;
  const std::string lines_message =
      "\"This document has more than 100,000 lines. Split it into smaller documents and try again.\"";
  const std::string characters_message =
      "\"This document is longer than 4,000,000 characters. Split it into smaller documents and try again.\"";
  std::vector<std::string> empty_lines(MAX_DOCUMENT_LINES + 1);
  EXPECT_EQ(evaluate_document_lines(state, document_args(empty_lines)).json(), lines_message);
  empty_lines.pop_back();
  EXPECT_EQ(json::parse(evaluate_document_lines(state, document_args(empty_lines)).json()).size(), MAX_DOCUMENT_LINES);

  // The characters of all lines together count, wherever they are.
  const std::vector<std::string> halves(2, std::string(MAX_DOCUMENT_CHARACTERS / 2, '#'));
  EXPECT_EQ(json::parse(evaluate_document_lines(state, document_args(halves)).json()).size(), 2u);
  std::vector<std::string> over = halves;
  over.emplace_back("1");
  EXPECT_EQ(evaluate_document_lines(state, document_args(over)).json(), characters_message);
  // The refused request left the cache as it was: the next one evaluates.
  EXPECT_EQ(json::parse(evaluate_document_lines(state, document_args({"6*7"})).json())[0]["value"]["displayed_text"],
            "42");
}

}  // namespace
}  // namespace tallora::service
