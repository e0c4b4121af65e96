#pragma once
// What kind of X server the application draws on.
#include <gdk/gdk.h>

namespace framework {

// True when the display is a Wayland compositor's XWayland: its RandR outputs are named
// "XWAYLAND<n>", and newer servers also offer the XWAYLAND extension.
bool is_xwayland(GdkDisplay* display);

}  // namespace framework
