// Version checks of GTK, WebKitGTK and their helper libraries, in one place.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

// Script messages with replies and evaluate_javascript: WebKitGTK 2.40.
#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "Tallora needs WebKitGTK 2.40 or newer (webkit2gtk-4.1)"
#endif

// URI scheme responses with their own header map: WebKitGTK 2.36.
#if !WEBKIT_CHECK_VERSION(2, 36, 0)
#error "Tallora needs WebKitGTK 2.36 or newer"
#endif

#if !GTK_CHECK_VERSION(3, 22, 0)
#error "Tallora needs GTK 3.22 or newer"
#endif

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#define TALLORA_HAVE_X11 1
#else
#define TALLORA_HAVE_X11 0
#endif

namespace tallora::desktop {

/// Whether the default display is an X11 display (global shortcuts and the X tray need it).
inline bool display_is_x11() {
#if TALLORA_HAVE_X11
  GdkDisplay* display = gdk_display_get_default();
  return display != nullptr && GDK_IS_X11_DISPLAY(display);
#else
  return false;
#endif
}

}  // namespace tallora::desktop
