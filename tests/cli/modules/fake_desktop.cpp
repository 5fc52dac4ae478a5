// Stands in for the desktop module in tests of window mode: prints its arguments and answers status 7.
#include <cstdio>

extern "C" __attribute__((visibility("default"))) int tallora_desktop_main(int argc, char** argv) {
  std::printf("desktop:");
  for (int i = 1; i < argc; ++i) std::printf(" %s", argv[i]);
  std::printf("\n");
  std::fflush(stdout);
  return 7;
}
