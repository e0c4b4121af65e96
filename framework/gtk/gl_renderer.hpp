#pragma once
// Whether the display's GL renderer is a real GPU. Accelerated compositing on a software renderer
// (llvmpipe, softpipe, swrast) costs several times the CPU of drawing without it.
#include <string_view>

#include <gdk/gdk.h>

namespace framework {

// Names software renderers report.
bool is_software_renderer(std::string_view renderer);

// Asked once per process of the X server's GLX (GLX_MESA_query_renderer): true only for a
// renderer that says it is accelerated and is not a known software one. Any other display
// (no GLX, no such extension, not X11) counts as software.
bool display_has_gpu_renderer(GdkDisplay* display);

// Before the first web view: on a software renderer the web processes draw without compositing
// at all (the acceleration policy alone still leaves WebKit's compositing paths in play, and where
// GL cannot reach the display, as on Xorg with the dummy driver, pages then draw nothing). A
// value the user set is kept.
void choose_web_drawing(GdkDisplay* display);

}  // namespace framework
