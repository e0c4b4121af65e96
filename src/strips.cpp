#include "strips.hpp"

#include <chrono>
#include <thread>

#include "hit_boxes.hpp"

namespace vorn {

std::string strip_label(std::size_t index) { return "strip" + std::to_string(index); }

framework::WindowSettings strip_window_settings(std::size_t index, const framework::Monitor& monitor) {
  framework::WindowSettings settings;
  settings.label = strip_label(index);
  settings.entry_document = "index.html";
  settings.position = monitor.work_position;
  settings.inner_size = monitor.work_size;
  settings.transparent = true;
  settings.decorations = false;
  settings.shadow = false;
  settings.always_on_top = true;
  settings.focused = false;
  settings.resizable = false;
  settings.skip_taskbar = true;
  settings.all_workspaces = true;
  settings.webview_transparent = true;
  settings.webview_focused = false;
  return settings;
}

void sync_strips(const framework::HostHandle& host) {
  const auto monitors = framework::list_monitors(host);
  if (monitors.empty()) return;

  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const auto& monitor = monitors[i];
    auto window = framework::find_window(host, strip_label(i));
    if (!window) {
      auto built = framework::build_web_window(host, strip_window_settings(i, monitor));
      if (built) {
        // Targets a closed window of this label left behind are not the new window's.
        forget_page_hit_boxes(host, built.value());
        (void)framework::set_pass_through(host, built.value(), true);
      }
      continue;  // a failed build is tried again next pass
    }
    // Read both measures first; a measure that cannot be read counts as a mismatch.
    auto position = framework::window_outer_position(host, *window);
    const bool needs_move = !position || !(position.value() == monitor.work_position);
    auto size = framework::window_inner_size(host, *window);
    const bool needs_resize = !size || !(size.value() == monitor.work_size);
    if (needs_move)
      (void)framework::move_window(host, *window, monitor.work_position.x, monitor.work_position.y);
    if (needs_resize)
      (void)framework::resize_window(host, *window, monitor.work_size.width, monitor.work_size.height);
    // Shown as built: what the window manager took since (the strip unmapped, minimized or hidden,
    // its kept-above, every-workspace or no-taskbar state, a border) is asked for again.
    (void)framework::restore_window_shown(host, *window);
  }

  // Close the surplus windows upward from the monitor count, stopping at the first gap.
  for (std::size_t i = monitors.size();; ++i) {
    auto surplus = framework::find_window(host, strip_label(i));
    if (!surplus) break;
    (void)framework::close_web_window(host, *surplus);
  }
}

void window_sync_tick(framework::HostHandle host) { sync_strips(host); }

void strip_sync_loop(framework::HostHandle host) {
  for (;;) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // The task owns its own clone; a task that cannot be posted is dropped with it.
    (void)framework::post_to_event_loop(
        host, [tick_host = host.clone()] { window_sync_tick(tick_host); });
  }
}

}  // namespace vorn
