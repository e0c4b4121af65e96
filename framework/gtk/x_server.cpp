/*
 * Detects whether GDK draws on XWayland: first through the server's XWAYLAND extension, then by
 * any monitor whose model name begins with "XWAYLAND". Non-X11 displays and null report false.
 */
#include "x_server.hpp"

#include <string_view>

#include <gdk/gdkx.h>

namespace framework {

bool is_xwayland(GdkDisplay* display) {
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return false;
  int opcode = 0, event = 0, error = 0;
  if (XQueryExtension(gdk_x11_display_get_xdisplay(display), "XWAYLAND", &opcode, &event, &error)) return true;
  // The fallback for servers without the extension.
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    const char* model = gdk_monitor_get_model(gdk_display_get_monitor(display, i));
    if (model != nullptr && std::string_view(model).starts_with("XWAYLAND")) return true;
  }
  return false;
}

}  // namespace framework
