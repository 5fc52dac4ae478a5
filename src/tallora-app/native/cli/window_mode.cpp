#include "cli/window_mode.hpp"

#include <string>
#include <system_error>
#include <vector>

#include <dlfcn.h>

#include "cli/output.hpp"
#include "service/launch_handover.hpp"
#include "service/program_path.hpp"

namespace tallora::cli {

namespace {

int fail(std::string message) { return deliver({{}, "tallora: " + message + '\n', 1}); }

}  // namespace

int start_window_mode(int argc, char** argv) {
  const auto program = service::own_program_path();
  if (!program) return fail("this build has no window mode");
  const std::filesystem::path module = program->parent_path() / DESKTOP_MODULE;
  std::error_code error;
  if (!std::filesystem::exists(module, error)) return fail("this build has no window mode");

  // A running instance takes the launch before anything of the toolkit is loaded.
  const std::vector<std::string> arguments(argv, argv + argc);
  if (service::handover::hand_over(arguments)) return 0;

  void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return fail(std::string("the window mode could not be loaded: ") + ::dlerror());
  using Entry = int (*)(int, char**);
  auto entry = reinterpret_cast<Entry>(::dlsym(handle, DESKTOP_ENTRY));
  if (entry == nullptr) return fail(std::string("the window mode could not be loaded: ") + ::dlerror());
  // The module stays loaded until the process ends.
  return entry(argc, argv);
}

}  // namespace tallora::cli
