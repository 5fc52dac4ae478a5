// Evaluations overlapping on one AppState, as the worker pool runs them. Run under ThreadSanitizer
// (scripts/tsan.sh) these find a missing or misplaced lock; in any build they check that every
// answer is whole and equal to what the same request answers alone.
#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "evaluation_requests.hpp"
#include "service/evaluation_commands.hpp"
#include "service/worker_pool.hpp"

namespace tallora::service {
namespace {

using nlohmann::json;
using namespace testing;

constexpr std::size_t WORKERS = 8;

std::string displayed(const CommandResult& r) {
  return r.ok() ? json::parse(r.json()).value("displayed_text", "") : "error: " + r.json();
}

// Commits of large exact values (so a torn copy could not pass for a whole one), readers of the
// previous result, clears and documents, all interleaved on one state.
TEST(EvaluationConcurrency, CommitsReadsAndClearsInterleaved) {
  AppState state;
  const std::string big = "2^3000";
  std::atomic<int> wrong{0};
  {
    WorkerPool pool(WORKERS);
    for (int i = 0; i < 800; ++i) {
      pool.post([&, i] {
        switch (i % 5) {
          case 0:
            if (clear_result_context(state).json() != "null") ++wrong;
            break;
          case 1:
          case 2: {
            const std::string k = std::to_string(i % 7);
            if (displayed(evaluate_expression(state, expression_args(big + " + " + k, true, true))).empty()) ++wrong;
            break;
          }
          case 3: {
            // With nothing stored, lastResult stands in: the answer is 0; otherwise one of the commits.
            json args = expression_args("ans - " + big);
            args["lastResult"] = big;
            const std::string shown = displayed(evaluate_expression(state, args));
            if (shown.size() != 1 || shown[0] < '0' || shown[0] > '6') ++wrong;
            break;
          }
          default: {
            const auto r = evaluate_document_lines(state, document_args({"x = " + std::to_string(i), "x * 2"}));
            const auto lines = json::parse(r.json());
            if (!r.ok() || lines[1]["value"]["displayed_text"] != std::to_string(2 * i)) ++wrong;
          }
        }
      });
    }
    pool.wait_idle();
  }
  EXPECT_EQ(wrong.load(), 0);
  // The last task to finish may be a clear or a commit: nothing is stored, or one whole commit is.
  const auto after = evaluate_expression(state, expression_args("ans - " + big));
  if (after.ok()) {
    const std::string last = displayed(after);
    EXPECT_TRUE(last.size() == 1 && last[0] >= '0' && last[0] <= '6') << last;
  } else {
    EXPECT_EQ(json::parse(after.json())["kind"], "unknown-symbol") << after.json();
  }
}

// The document cache is shared: overlapping documents run one after another, each against the
// cache the previous one left, and each must still answer what it answers alone.
TEST(EvaluationConcurrency, OverlappingDocumentsAnswerAsAlone) {
  std::vector<std::string> base;
  for (int j = 0; j < 40; ++j) {
    base.push_back(j % 4 == 0   ? "v" + std::to_string(j) + " = " + std::to_string(j + 1) + " km / (3 h)"
                   : j % 4 == 2 ? "v" + std::to_string(j - 2) + " * 1 h to km"
                                : "line" + std::to_string(j) + " / ans + 1");
  }
  std::vector<std::vector<std::string>> documents(4, base);
  documents[1][20] = "1/0";  // v20 and line21 are undefined below it
  documents[2].resize(25);   // trailing lines deleted
  documents[3].insert(documents[3].begin() + 2, "# inserted note");
  std::vector<std::string> expected;
  for (const auto& lines : documents) {
    AppState alone;
    expected.push_back(evaluate_document_lines(alone, document_args(lines)).json());
  }
  AppState alone;
  const std::string other_display = evaluate_document_lines(alone, document_args(base, 5)).json();

  AppState state;
  std::atomic<int> wrong{0};
  {
    WorkerPool pool(WORKERS);
    for (std::size_t i = 0; i < 200; ++i) {
      pool.post([&, i] {
        if (i % 9 == 8) {  // a display-only change: every line again
          if (evaluate_document_lines(state, document_args(base, 5)).json() != other_display) ++wrong;
          return;
        }
        const std::size_t d = i % documents.size();
        if (evaluate_document_lines(state, document_args(documents[d])).json() != expected[d]) ++wrong;
      });
    }
    pool.wait_idle();
  }
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace tallora::service
