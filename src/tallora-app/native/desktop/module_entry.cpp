// The desktop module's entry, loaded by the executable for window mode.
#include "desktop/run.hpp"

extern "C" __attribute__((visibility("default"))) int tallora_desktop_main(int argc, char** argv) {
  return tallora::desktop::run(argc, argv, {});
}
