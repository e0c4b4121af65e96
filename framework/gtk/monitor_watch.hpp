#pragma once
// Tells whether the monitors' work areas may have changed since they were last read, so that a
// listing of unchanged monitors costs no round trip to the X server.
#include <gdk/gdk.h>

namespace framework {

// True on the first call and after any change that can move a work area: monitors added, removed
// or resized, the window manager's work area, desktop or client list, a window among the root's
// children mapped, unmapped, reparented or destroyed, or a strut of a watched window. Clears
// itself. Event-loop thread only.
bool monitors_may_have_changed(GdkDisplay* display);

// Asks the X server to report strut and map changes of a window of another program (the program's
// own windows are never touched); what this connection already asked of the window is kept. Each
// window is asked once.
void watch_strut_window(GdkDisplay* display, unsigned long window);  // an X window id

// Whether a window is one of this program's own: GDK also keeps windows of other programs that it
// was handed (the panel a tray icon is embedded in), which are not.
bool own_window(GdkDisplay* display, unsigned long window);

}  // namespace framework
