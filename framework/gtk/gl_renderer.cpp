/*
 * Decides once per process whether the X display renders GL on hardware, and turns WebKit
 * compositing off when it does not. query_gpu_renderer runs at the first call of
 * display_has_gpu_renderer and its answer stays in a static. choose_web_drawing passes FALSE to
 * g_setenv so a value already set survives.
 */
#include "gl_renderer.hpp"

#include <array>
#include <cstring>

#include <GL/glx.h>
#include <GL/glxext.h>
#include <gdk/gdkx.h>

namespace framework {

bool is_software_renderer(std::string_view renderer) {
  static constexpr std::array<std::string_view, 3> software = {"llvmpipe", "softpipe", "swrast"};
  // An empty name counts as software; query_gpu_renderer passes one when the device string is
  // null.
  if (renderer.empty()) return true;
  // Substring match, so a name with extra text around "llvmpipe" still counts.
  for (std::string_view name : software)
    if (renderer.find(name) != std::string_view::npos) return true;
  return false;
}

namespace {

bool query_gpu_renderer(GdkDisplay* display) {
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return false;
  Display* x_display = GDK_DISPLAY_XDISPLAY(display);
  const int screen = DefaultScreen(x_display);
  int error_base = 0, event_base = 0;
  if (!glXQueryExtension(x_display, &error_base, &event_base)) return false;
  const char* extensions = glXQueryExtensionsString(x_display, screen);
  if (extensions == nullptr || std::strstr(extensions, "GLX_MESA_query_renderer") == nullptr) return false;
  auto query_integer = reinterpret_cast<PFNGLXQUERYRENDERERINTEGERMESAPROC>(
      glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXQueryRendererIntegerMESA")));
  auto query_string = reinterpret_cast<PFNGLXQUERYRENDERERSTRINGMESAPROC>(
      glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXQueryRendererStringMESA")));
  if (query_integer == nullptr || query_string == nullptr) return false;
  unsigned int accelerated = 0;
  // Renderer 0 of the default screen; a failed query or a zero flag counts as no GPU.
  if (!query_integer(x_display, screen, 0, GLX_RENDERER_ACCELERATED_MESA, &accelerated) || accelerated == 0)
    return false;
  const char* device = query_string(x_display, screen, 0, GLX_RENDERER_DEVICE_ID_MESA);
  return !is_software_renderer(device != nullptr ? device : "");
}

}  // namespace

bool display_has_gpu_renderer(GdkDisplay* display) {
  // The display of the first call decides for every later call; later arguments are ignored.
  static const bool gpu = query_gpu_renderer(display);
  return gpu;
}

void choose_web_drawing(GdkDisplay* display) {
  if (!display_has_gpu_renderer(display)) g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", FALSE);
}

}  // namespace framework
