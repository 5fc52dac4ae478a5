// The record the pages ask for first: platform family, operating system and feature switches.
#pragma once

#include <string>
#include <string_view>

namespace tallora::shell {

/// The pages hide the controls of a feature that is off.
struct PlatformCapabilities {
  std::string_view family;
  /// The platform actually running: "linux" or "macos".
  std::string_view os;
  bool multiWindow;
  bool tray;
  bool globalShortcuts;
  bool autostart;
  bool dockIcon;
  bool commandLine;
  bool widget;
  bool settingsWindow;
  bool windowSizeMemory;
  bool deferredReveal;
  bool nativeFrame;
  bool keyboardShortcuts;
  bool collapsiblePanes;
  bool haptics;
  bool swipePreview;
};

/// The constant record of this build.
PlatformCapabilities platform_capabilities();

/// Compact JSON with the 17 keys in declared order.
std::string to_json(const PlatformCapabilities& capabilities);

}  // namespace tallora::shell
