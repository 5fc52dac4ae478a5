// Holds an X11 key grab the way another application would, until it is killed:
//   tallora-grab-key <keysym> <modifier>...   (modifiers: control, shift, alt, super)
// Prints "grabbed" once the server has accepted the grab.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <string_view>

#include <unistd.h>

namespace {

bool failed = false;

int on_error(Display*, XErrorEvent*) {
  failed = true;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <keysym> <modifier>...\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "no display\n");
    return 2;
  }
  const KeySym keysym = XStringToKeysym(argv[1]);
  const KeyCode keycode = XKeysymToKeycode(display, keysym);
  unsigned modifiers = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string_view name(argv[i]);
    modifiers |= name == "control" ? ControlMask
                 : name == "shift" ? ShiftMask
                 : name == "alt"   ? Mod1Mask
                 : name == "super" ? Mod4Mask
                                   : 0U;
  }
  XSetErrorHandler(on_error);
  // Also with Caps Lock and Num Lock, as grabbing applications do.
  for (const unsigned lock : {0U, static_cast<unsigned>(LockMask), static_cast<unsigned>(Mod2Mask),
                              static_cast<unsigned>(LockMask | Mod2Mask)}) {
    XGrabKey(display, keycode, modifiers | lock, DefaultRootWindow(display), True, GrabModeAsync, GrabModeAsync);
  }
  XSync(display, False);
  if (failed || keycode == 0) {
    std::printf("refused\n");
    return 1;
  }
  std::printf("grabbed\n");
  std::fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
  }
}
