#include "shell/platform_capabilities.hpp"

#include <nlohmann/json.hpp>

#include "service/json_writer.hpp"

namespace tallora::shell {

PlatformCapabilities platform_capabilities() {
#if defined(__APPLE__)
  constexpr std::string_view os = "macos";
#else
  constexpr std::string_view os = "linux";
#endif
  return PlatformCapabilities{
      .family = "desktop",
      .os = os,
      .multiWindow = true,
      .tray = true,
      .globalShortcuts = true,
      .autostart = true,
      .dockIcon = true,
      .commandLine = true,
      .widget = true,
      .settingsWindow = true,
      .windowSizeMemory = true,
      .deferredReveal = true,
      .nativeFrame = true,
      .keyboardShortcuts = true,
      .collapsiblePanes = true,
      .haptics = false,
      .swipePreview = false,
  };
}

std::string to_json(const PlatformCapabilities& c) {
  nlohmann::ordered_json value;
  value["family"] = c.family;
  value["os"] = c.os;
  value["multiWindow"] = c.multiWindow;
  value["tray"] = c.tray;
  value["globalShortcuts"] = c.globalShortcuts;
  value["autostart"] = c.autostart;
  value["dockIcon"] = c.dockIcon;
  value["commandLine"] = c.commandLine;
  value["widget"] = c.widget;
  value["settingsWindow"] = c.settingsWindow;
  value["windowSizeMemory"] = c.windowSizeMemory;
  value["deferredReveal"] = c.deferredReveal;
  value["nativeFrame"] = c.nativeFrame;
  value["keyboardShortcuts"] = c.keyboardShortcuts;
  value["collapsiblePanes"] = c.collapsiblePanes;
  value["haptics"] = c.haptics;
  value["swipePreview"] = c.swipePreview;
  return service::compact_text(value);
}

}  // namespace tallora::shell
