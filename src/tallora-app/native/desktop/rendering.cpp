/*
 * Switches WebKit to CPU rasterizing when no DRM render node is found, and remembers whether it
 * set the variable so launch contexts for other programs can remove it.
 */
#include "desktop/rendering.hpp"

#include <system_error>

namespace tallora::desktop {

namespace {

bool variable_set_here = false;  // written once, before any other thread starts

}  // namespace

bool has_render_node(const std::filesystem::path& folder) {
  std::error_code error;
  // A folder that cannot be read counts as having no render node.
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    if (entry->path().filename().string().starts_with("renderD")) {
      return true;
    }
  }
  return false;
}

bool choose_rasterizer(const std::filesystem::path& folder) {
  variable_set_here = false;
  // A value the user set is left alone, and then is not removed from launch contexts either.
  if (has_render_node(folder) || g_getenv(cpu_raster_variable) != nullptr) {
    return false;
  }
  variable_set_here = g_setenv(cpu_raster_variable, "1", FALSE) != FALSE;
  return variable_set_here;
}

GAppLaunchContext* new_launch_context() {
  GAppLaunchContext* context = g_app_launch_context_new();
  if (variable_set_here) {
    g_app_launch_context_unsetenv(context, cpu_raster_variable);
  }
  return context;
}

}  // namespace tallora::desktop
