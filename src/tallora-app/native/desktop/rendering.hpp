// How WebKit draws the pages. Where the machine has a GPU (a DRM render node), WebKit's default:
// composited layers rasterized on the GPU. Where it has none, Mesa's software OpenGL stands in
// for the GPU, and rasterizing through it costs start-up time and memory for nothing; WebKit
// then keeps its compositing (so backdrop blurs and every layer draw as before) but rasterizes
// with its CPU painter.
#pragma once

#include <filesystem>

#include <gio/gio.h>

namespace tallora::desktop {

/// Where the kernel lists the GPUs' device nodes.
inline constexpr const char* gpu_device_folder = "/dev/dri";
/// WebKit's switch to its CPU painter, read by its web processes.
inline constexpr const char* cpu_raster_variable = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

/// Whether `folder` holds a DRM render node ("renderD128", ...): the device through which a
/// GPU renders for ordinary programs.
bool has_render_node(const std::filesystem::path& folder = gpu_device_folder);

/// Without a render node in `folder`, sets `cpu_raster_variable` for the web processes to come,
/// unless the user has set it. Call before any other thread starts. Answers whether it set it.
bool choose_rasterizer(const std::filesystem::path& folder = gpu_device_folder);

/// The launch context for programs Tallora starts for the user (the link opener): without the
/// variable `choose_rasterizer` set, which is for Tallora's own web processes only.
GAppLaunchContext* new_launch_context();

}  // namespace tallora::desktop
