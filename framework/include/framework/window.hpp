#pragma once
// Monitors, web-view windows, the cursor and mouse pass-through. All geometry is in physical pixels.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/app.hpp"
#include "framework/result.hpp"

namespace framework {

struct PhysicalPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const PhysicalPosition&) const = default;
};

struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

struct CursorPosition {
  double x = 0;
  double y = 0;
};

// One monitor: its work area (the monitor less docked bars) and its scale factor.
struct Monitor {
  PhysicalPosition work_position;
  PhysicalSize work_size;
  double scale_factor = 1.0;
};

struct WindowSettings {
  std::string label;
  std::string entry_document;  // a page file key without the leading "/", e.g. "index.html"
  PhysicalPosition position;   // outer top-left corner
  PhysicalSize inner_size;
  bool transparent = false;
  bool decorations = true;
  bool shadow = true;
  bool always_on_top = false;
  bool focused = true;
  bool resizable = true;
  bool skip_taskbar = false;
  bool all_workspaces = false;  // sticky: shown on every workspace
  bool webview_transparent = false;
  bool webview_focused = true;
};

// A handle to a web-view window, found by label. Operations on a window that has gone fail.
struct Window {
  std::string label;
  std::uint64_t id = 0;
};

std::vector<Monitor> list_monitors(const HostHandle& host);
std::optional<Window> find_window(const HostHandle& host, std::string_view label);
Result<Window> build_web_window(const HostHandle& host, const WindowSettings& settings);
// Every web-view window of the application, keyed by label.
std::map<std::string, Window> list_webview_windows(const HostHandle& host);

Result<PhysicalPosition> window_outer_position(const HostHandle& host, const Window& window);
Result<PhysicalSize> window_inner_size(const HostHandle& host, const Window& window);
Result<double> window_scale_factor(const HostHandle& host, const Window& window);
Status move_window(const HostHandle& host, const Window& window, std::int32_t x, std::int32_t y);
Status resize_window(const HostHandle& host, const Window& window, std::uint32_t width,
                     std::uint32_t height);
// Queues a close request that is carried out after the current task.
Status close_web_window(const HostHandle& host, const Window& window);
// true: the window ignores the mouse; false: it takes it. Queued without waiting.
Status set_pass_through(const HostHandle& host, const Window& window, bool ignore_mouse);

// Puts back what the window manager took from a window after showing it: shows it again when it
// was unmapped, minimized or hidden, and asks again for what its settings asked (kept above, on
// every workspace, out of taskbars and pagers, no border) where the window manager supports it.
// Never activates the window. While the user shows the desktop nothing is asked; a window manager
// that takes the same again and again is asked less and less often. Answers whether it asked.
Result<bool> restore_window_shown(const HostHandle& host, const Window& window);

Result<CursorPosition> cursor_screen_position(const HostHandle& host);

// The cursor against one window: what cursor_screen_position, window_outer_position and
// window_scale_factor answer, each afresh and with its own failure, in one visit to the event loop
// (a thread that asks this every few frames wakes the loop once instead of three times).
struct CursorOverWindow {
  Result<CursorPosition> cursor;
  Result<PhysicalPosition> origin;
  Result<double> scale;
};
CursorOverWindow cursor_over_window(const HostHandle& host, const Window& window);

}  // namespace framework
