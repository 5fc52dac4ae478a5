// Cost of Line-mode documents: a whole document, an edit of its last line, an unchanged re-call,
// and the memory the cache keeps for it.
#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "tallora-core/document.hpp"

namespace tallora {
namespace {

CalculationSettings calculation() {
  CalculationSettings s;
  s.locale = LocaleSettings{"en-US", U'.', U','};
  return s;
}

DisplaySettings display() {
  DisplaySettings d;
  d.locale = LocaleSettings{"en-US", U'.', U','};
  return d;
}

// A document whose lines use earlier lines by name, by `lineN` and by `ans`, with units, functions,
// exact fractions, notes and blank lines. With a count of 2 modulo 6 the last line is a division of
// a length by a speed, the line the edit benchmarks change.
std::vector<std::string> document(std::size_t count) {
  std::vector<std::string> lines;
  lines.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    switch (i % 6) {
      case 0: lines.push_back("d" + n + " = " + std::to_string(i + 1) + ".5 km + 250 m"); break;
      case 1: lines.push_back("t" + n + " = d" + std::to_string(i - 1) + " / (3 m/s)"); break;
      case 2: lines.push_back("sqrt(d" + std::to_string(i - 2) + " / (4 m)) * 1 m to cm"); break;
      case 3: lines.push_back("sin(pi / 7) * 2 + ln(" + std::to_string(i + 2) + ") + line" + n + " / (1 m)"); break;
      case 4:
        lines.push_back("x" + n + " = " + n + "/7 + 1/3" + (i >= 10 ? " + x" + std::to_string(i - 6) : ""));
        break;
      default: lines.push_back(i % 12 == 5 ? "" : "  # subtotal " + n); break;
    }
  }
  return lines;
}

// The same document with a different speed on its last line.
std::vector<std::string> edited(std::vector<std::string> lines) {
  std::string& last = lines.back();
  last.replace(last.find("(3 m/s)"), 7, "(4 m/s)");
  return lines;
}

bool every_line_answers(benchmark::State& state, const std::vector<LineResult>& results) {
  const std::size_t evaluated = std::min(results.size(), MAX_EVALUATED_LINES);
  for (std::size_t j = 0; j < evaluated; ++j) {
    if (results[j].error) {
      state.SkipWithError(("line " + std::to_string(j + 1) + " fails: " + *results[j].error).c_str());
      return false;
    }
  }
  return true;
}

std::size_t allocated_bytes() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

void BM_DocumentFull(benchmark::State& state) {
  const auto lines = document(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    DocumentCache cache;
    const auto& results = cache.evaluate(lines, calculation(), display(), true);
    if (!every_line_answers(state, results)) return;
    benchmark::DoNotOptimize(results);
  }
  state.counters["per_line"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DocumentFull)->Arg(2)->Arg(500)->Unit(benchmark::kMicrosecond);

// Every call changes the last line, so every call evaluates that one line again.
void BM_DocumentEditLastLine(benchmark::State& state) {
  const auto lines = document(static_cast<std::size_t>(state.range(0)));
  const auto other = edited(lines);
  DocumentCache cache;
  if (!every_line_answers(state, cache.evaluate(lines, calculation(), display(), true))) return;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    const auto& results = cache.evaluate(flip ? other : lines, calculation(), display(), true);
    benchmark::DoNotOptimize(results);
  }
}
BENCHMARK(BM_DocumentEditLastLine)->Arg(2)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_DocumentUnchanged(benchmark::State& state) {
  const auto lines = document(static_cast<std::size_t>(state.range(0)));
  DocumentCache cache;
  if (!every_line_answers(state, cache.evaluate(lines, calculation(), display(), true))) return;
  for (auto _ : state) {
    const auto& results = cache.evaluate(lines, calculation(), display(), true);
    benchmark::DoNotOptimize(results);
  }
}
BENCHMARK(BM_DocumentUnchanged)->Arg(500)->Unit(benchmark::kMicrosecond);

// Heap bytes the cache holds after evaluating the document (the returned copy already dropped).
void BM_DocumentCacheMemory(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const auto lines = document(count);
  double bytes = 0;
  for (auto _ : state) {
    const std::size_t before = allocated_bytes();
    auto cache = std::make_unique<DocumentCache>();
    benchmark::DoNotOptimize(cache->evaluate(lines, calculation(), display(), true));
    bytes = static_cast<double>(allocated_bytes() - before);
    benchmark::DoNotOptimize(cache);
  }
  state.counters["cache_bytes"] = bytes;
  state.counters["bytes_per_line"] = bytes / static_cast<double>(count);
}
BENCHMARK(BM_DocumentCacheMemory)->Arg(500)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tallora
