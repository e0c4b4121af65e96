#pragma once
// Tells whether the monitors' work areas may have changed since they were last read, so that a
// listing of unchanged monitors costs no round trip to the X server.
#include <gdk/gdk.h>

namespace framework {

// True on the first call and after any change that can move a work area: monitors added, removed
// or resized, the window manager's work area, desktop or client list, or a strut of a watched
// client. Clears itself. Event-loop thread only.
bool monitors_may_have_changed(GdkDisplay* display);

// Asks the X server to report strut changes of a client (a window of another program); GDK's own
// windows report them already. Each client is asked once.
void watch_client_struts(GdkDisplay* display, unsigned long client);  // an X window id

}  // namespace framework
