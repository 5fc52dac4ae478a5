// The windowed application telling the moments of its start-up, for bench/desktop.sh: each
// moment is one line "<CLOCK_MONOTONIC in ns> <moment>" on standard error; the first line,
// "<CLOCK_MONOTONIC in ns> clock <CLOCK_REALTIME in ns>", relates the page's wall-clock marks. Linked with every
// library bound at load time, as window mode's module is loaded, so the time to `main` stands
// for the time the product takes to load that module.
#include <time.h>

#include <cstdio>
#include <string_view>

#include "desktop/run.hpp"

namespace {

long long clock_ns(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void tell(std::string_view moment) {
  std::fprintf(stderr, "%lld %.*s\n", clock_ns(CLOCK_MONOTONIC), static_cast<int>(moment.size()), moment.data());
}

}  // namespace

int main(int argc, char** argv) {
  std::fprintf(stderr, "%lld clock %lld\n", clock_ns(CLOCK_MONOTONIC), clock_ns(CLOCK_REALTIME));
  tell("loaded");
  tallora::desktop::RunOptions options;
  options.marks = tell;
  return tallora::desktop::run(argc, argv, options);
}
