#include "service/evaluation_commands.hpp"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "service/worker_pool.hpp"

namespace tallora::service {
namespace {

using nlohmann::json;

json locale(const char* decimal = ".", const char* grouping = ",") {
  return {{"tag", "en-US"}, {"decimal_separator", decimal}, {"grouping_separator", grouping}};
}

json calculation(int precision = 0) {
  return {{"precision", precision},  {"complex_mode", false},  {"parsing_mode", "auto"},
          {"angle_unit", "radians"}, {"decimal_input", false}, {"locale", locale()}};
}

json display(int precision = 0) {
  return {
      {"precision", precision}, {"rounding_mode", "half-even"}, {"output_format", "automatic"}, {"locale", locale()},
      {"grouping", false},      {"trailing_zeros", false}};
}

json request(std::string input, bool automatic_ans = true, bool commit = false, json last = nullptr) {
  json args = {{"input", std::move(input)},
               {"calculationSettings", calculation()},
               {"displaySettings", display()},
               {"automaticAns", automatic_ans},
               {"commitResult", commit}};
  if (!last.is_null()) args["lastResult"] = std::move(last);
  return args;
}

std::string displayed(const CommandResult& r) {
  EXPECT_TRUE(r.ok()) << r.json();
  return json::parse(r.json()).value("displayed_text", "");
}

TEST(EvaluateExpression, AnswersTheResultRecordInKeyOrder) {
  AppState state;
  const auto r = evaluate_expression(state, request("1/4"));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.json(),
            R"({"canonical_text":"1/4","displayed_text":"0.25","copy_text":"0.25","exact":true,"rounded":false})");
}

TEST(EvaluateExpression, ErrorRecords) {
  AppState state;
  auto parse = evaluate_expression(state, request("2 +"));
  EXPECT_FALSE(parse.ok());
  EXPECT_EQ(parse.json(),
            R"({"kind":"parse","message":"Expected a number, name, or `(` at character 3","position":3})");
  auto division = evaluate_expression(state, request("1/0"));
  EXPECT_EQ(division.json(),
            R"({"kind":"division-by-zero","message":"Cannot divide by zero. Change the denominator and try again."})");
}

TEST(EvaluateExpression, SettingsChecksInOrder) {
  struct Case {
    int calc_precision, display_precision;
    const char* calc_grouping;
    const char* display_grouping;
    const char* message;
  };
  const Case cases[] = {
      {0, 0, ",", ",", nullptr},
      {2, 256, ",", ",", nullptr},
      {1, 0, ",", ",", "Precision must be Auto (0) or between 2 and 256 digits."},
      {257, 0, ",", ",", "Precision must be Auto (0) or between 2 and 256 digits."},
      {50, 300, ",", ",", "Precision must be Auto (0) or between 2 and 256 digits."},
      {1, 0, ".", ".", "Precision must be Auto (0) or between 2 and 256 digits."},
      {0, 0, ",", ".", "Decimal and grouping separators must be different."},
      {0, 0, ".", ",", "Decimal and grouping separators must be different."},
  };
  for (const auto& c : cases) {
    json args = request("1");
    args["calculationSettings"]["precision"] = c.calc_precision;
    args["displaySettings"]["precision"] = c.display_precision;
    args["calculationSettings"]["locale"] = locale(".", c.calc_grouping);
    args["displaySettings"]["locale"] = locale(".", c.display_grouping);
    AppState state;
    const auto r = evaluate_expression(state, args);
    if (!c.message) {
      EXPECT_TRUE(r.ok()) << r.json();
      continue;
    }
    EXPECT_EQ(r.json(), json({{"kind", "settings"}, {"message", c.message}}).dump());
    auto lines = args;
    lines.erase("input");
    lines.erase("commitResult");
    lines["lines"] = json::array({"1"});
    EXPECT_EQ(evaluate_document_lines(state, lines).json(), json(c.message).dump());
  }
}

TEST(EvaluateExpression, PreviousResultIsCommittedOnlyWithBothFlags) {
  AppState state;
  EXPECT_EQ(displayed(evaluate_expression(state, request("6*7", true, false))), "42");
  EXPECT_EQ(evaluate_expression(state, request("ans")).ok(), false);  // nothing stored
  EXPECT_EQ(displayed(evaluate_expression(state, request("6*7", false, true))), "42");
  EXPECT_FALSE(evaluate_expression(state, request("ans")).ok());
  EXPECT_EQ(displayed(evaluate_expression(state, request("6*7", true, true))), "42");
  EXPECT_EQ(displayed(evaluate_expression(state, request("ans / 2"))), "21");
  // A failing input leaves the stored value alone.
  EXPECT_FALSE(evaluate_expression(state, request("1/0", true, true)).ok());
  EXPECT_EQ(displayed(evaluate_expression(state, request("ans"))), "42");
  // automaticAns off ignores the stored value.
  EXPECT_EQ(json::parse(evaluate_expression(state, request("ans", false)).json())["kind"], "unknown-symbol");
  EXPECT_EQ(clear_result_context(state).json(), "null");
  EXPECT_FALSE(evaluate_expression(state, request("ans")).ok());
  EXPECT_EQ(clear_result_context(state).json(), "null");
}

TEST(EvaluateExpression, LastResultStandsInWhenNothingIsStored) {
  AppState state;
  EXPECT_EQ(displayed(evaluate_expression(state, request("ans / 2", true, false, "6 * 7"))), "21");
  EXPECT_FALSE(evaluate_expression(state, request("ans")).ok());  // not stored
  const auto unreadable = evaluate_expression(state, request("ans", true, false, "2 +"));
  EXPECT_EQ(json::parse(unreadable.json())["kind"], "unknown-symbol");
  EXPECT_EQ(displayed(evaluate_expression(state, request("ans / 2", true, true, "6 * 7"))), "21");
  EXPECT_EQ(displayed(evaluate_expression(state, request("ans", true, false, "1"))), "21");
  // lastResult is ignored without automaticAns.
  EXPECT_FALSE(evaluate_expression(state, request("ans", false, false, "5")).ok());
}

// lastResult is a canonical text: "." is its decimal point and it is never grouped, whichever
// separators the request reads in its own input.
TEST(EvaluateExpression, LastResultIsReadAsCanonicalTextWhateverTheLocale) {
  AppState state;
  const std::string sqrt2 = json::parse(evaluate_expression(state, request("sqrt(2)")).json())["canonical_text"];
  const std::string thousand_and_a_half = "3001/2";
  struct Case {
    const char* decimal;
    const char* grouping;
    std::string last;
    std::string shown;
  };
  const Case cases[] = {
      {",", ".", sqrt2, "1,414213562"},          {".", ",", sqrt2, "1.414213562"},
      {",", "\u00a0", sqrt2, "1,414213562"},     {",", ".", "approx(1.5e3)", "1500"},
      {",", ".", thousand_and_a_half, "1500,5"},
  };
  for (const auto& c : cases) {
    json args = request("ans", true, false, c.last);
    args["calculationSettings"]["decimal_input"] = true;
    args["calculationSettings"]["locale"] = locale(c.decimal, c.grouping);
    args["displaySettings"]["locale"] = locale(c.decimal, c.grouping);
    EXPECT_EQ(displayed(evaluate_expression(state, args)), c.shown) << c.last << " with " << c.decimal;
  }
  // The request's own input still reads the locale's separators.
  json args = request("ans + 1,5", true, false, "1.5");
  args["calculationSettings"]["decimal_input"] = true;
  args["calculationSettings"]["locale"] = locale(",", ".");
  EXPECT_EQ(displayed(evaluate_expression(state, args)), "3");
}

TEST(EvaluateExpression, ArgumentErrors) {
  AppState state;
  json missing = request("1");
  missing.erase("displaySettings");
  EXPECT_EQ(evaluate_expression(state, missing).json(),
            json("invalid args `displaySettings` for command `evaluate_expression`: command evaluate_expression "
                 "missing required key displaySettings")
                .dump());
  json wrong = request("1");
  wrong["lastResult"] = 5;
  EXPECT_EQ(evaluate_expression(state, wrong).json(),
            json("invalid args `lastResult` for command `evaluate_expression`: invalid type: integer `5`, expected a "
                 "string")
                .dump());
  json bad_input = request("1");
  bad_input["input"] = nullptr;
  EXPECT_FALSE(evaluate_expression(state, bad_input).ok());
  EXPECT_FALSE(evaluate_expression(state, json::array()).ok());
  EXPECT_FALSE(evaluate_document_lines(state, json::object()).ok());
}

TEST(EvaluateExpression, PoisonedResultContextAnswersInternal) {
  AppState state;
  EXPECT_THROW(state.result_context.with([](std::optional<Value>&) { throw std::bad_alloc(); }), std::bad_alloc);
  EXPECT_EQ(evaluate_expression(state, request("1")).json(),
            R"({"kind":"internal","message":"Tallora could not read the result context."})");
  EXPECT_EQ(displayed(evaluate_expression(state, request("1", false, true))), "1");
  EXPECT_EQ(clear_result_context(state).json(), R"("Tallora could not clear the result context.")");
  EXPECT_THROW(state.document_cache.with([](DocumentCache&) { throw std::bad_alloc(); }), std::bad_alloc);
  json doc = {
      {"lines", {"1"}}, {"calculationSettings", calculation()}, {"displaySettings", display()}, {"automaticAns", true}};
  EXPECT_EQ(evaluate_document_lines(state, doc).json(), R"("Tallora could not access its document cache.")");
}

TEST(EvaluateDocumentLines, AnswersEveryLineWithFourKeys) {
  AppState state;
  json doc = {{"lines", json::array()},
              {"calculationSettings", calculation()},
              {"displaySettings", display()},
              {"automaticAns", true}};
  EXPECT_EQ(evaluate_document_lines(state, doc).json(), "[]");
  doc["lines"] = {"x = 2", "", "1/0"};
  EXPECT_EQ(evaluate_document_lines(state, doc).json(),
            R"([{"value":{"canonical_text":"2","displayed_text":"2","copy_text":"2","exact":true,"rounded":false},)"
            R"("assigned":"x","error":null,"error_kind":null},)"
            R"({"value":null,"assigned":null,"error":null,"error_kind":null},)"
            R"({"value":null,"assigned":null,"error":"Cannot divide by zero. Change the denominator and try again.",)"
            R"("error_kind":"division-by-zero"}])");
  doc["lines"] = {1, 2};
  EXPECT_EQ(evaluate_document_lines(state, doc).json(),
            json("invalid args `lines` for command `evaluate_document_lines`: invalid type: integer `1`, expected a "
                 "string")
                .dump());
}

// Concurrent evaluations and commits on the shared previous result: run under ThreadSanitizer
// (scripts/tsan.sh) to check the locking, and here for the invariants that hold in any interleaving.
TEST(EvaluateExpression, ConcurrentCommitsLeaveOneWholeValue) {
  AppState state;
  WorkerPool pool(8);
  std::atomic<int> failures{0};
  for (int i = 0; i < 400; ++i) {
    pool.post([&, i] {
      const auto r = (i % 3 == 0)
                         ? clear_result_context(state)
                         : evaluate_expression(state, request(std::to_string(i % 7) + " + 0*ans", true, true, "0"));
      if (!r.ok()) failures.fetch_add(1);
    });
  }
  pool.wait_idle();
  EXPECT_EQ(failures.load(), 0);
  const auto r = evaluate_expression(state, request("ans", true, false, "0"));
  ASSERT_TRUE(r.ok());
  const int last = std::stoi(displayed(r));
  EXPECT_TRUE(last >= 0 && last < 7);
}

}  // namespace
}  // namespace tallora::service
