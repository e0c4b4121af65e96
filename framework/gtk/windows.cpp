// Web-view windows, monitors, the cursor and mouse pass-through on GTK 3.
#include <cmath>

#include "core.hpp"
#include "focus_return.hpp"
#include "gl_renderer.hpp"
#include "monitor_watch.hpp"
#include "own_origin.hpp"
#include "own_pointer_query.hpp"
#include "shaped_frame.hpp"
#include "view_crossing.hpp"
#include "work_area.hpp"
#include "x_server.hpp"

namespace framework {

namespace {

// Logical GDK units -> physical pixels and back. GTK 3 on X11 scales by whole factors.
std::int32_t to_physical(int gdk_units, int scale) { return gdk_units * scale; }
int to_gdk(std::int64_t physical, int scale) {
  return static_cast<int>(std::floor(static_cast<double>(physical) / scale));
}

int scale_of(GdkMonitor* monitor) { return monitor != nullptr ? std::max(1, gdk_monitor_get_scale_factor(monitor)) : 1; }

// The scale of the monitor under a point given in GDK units.
int scale_at_gdk_point(int x, int y) {
  return scale_of(gdk_display_get_monitor_at_point(gdk_display_get_default(), x, y));
}

// The scale of the monitor under a point given in physical pixels. GDK finds monitors by its own
// units, which differ per monitor once monitors have different scales, so each monitor's rectangle
// is compared in physical pixels; a point on no monitor takes the first monitor's scale.
int scale_at_physical_point(std::int32_t x, std::int32_t y) {
  GdkDisplay* display = gdk_display_get_default();
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    if (monitor == nullptr) continue;
    const int scale = scale_of(monitor);
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    const std::int64_t left = std::int64_t{area.x} * scale, top = std::int64_t{area.y} * scale;
    if (x >= left && x < left + std::int64_t{area.width} * scale && y >= top &&
        y < top + std::int64_t{area.height} * scale)
      return scale;
  }
  return scale_of(count > 0 ? gdk_display_get_monitor(display, 0) : nullptr);
}

void apply_input_shape(WebWindow& entry) {
  GdkWindow* gdk_window = gtk_widget_get_window(entry.window);
  if (gdk_window == nullptr) return;
  if (entry.ignore_mouse) {
    cairo_region_t* empty = cairo_region_create();
    gdk_window_input_shape_combine_region(gdk_window, empty, 0, 0);
    cairo_region_destroy(empty);
  } else {
    gdk_window_input_shape_combine_region(gdk_window, nullptr, 0, 0);
  }
}

gboolean clear_background(GtkWidget*, cairo_t* cr, gpointer) {
  cairo_save(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_restore(cr);
  return FALSE;  // let the web view draw on top
}

bool gpu_renderer(GtkWidget* window) { return display_has_gpu_renderer(gtk_widget_get_display(window)); }

// A shaped strip shows no translucency: the X server shows each drawn pixel as it is, and WebKit
// has blended a translucent one over the key colour before the window sees it, which no later pass
// can undo. The page is told by a mark on its root element and draws such things opaque or not at
// all. Marked again whenever a document has loaded, since the mark goes with the document.
void mark_opaque_drawing(const WebWindow& entry) {
  if (!entry.transparent_view || entry.view == nullptr) return;
  const char* script = entry.shaped ? "document.documentElement.toggleAttribute('data-opaque', true)"
                                    : "document.documentElement.toggleAttribute('data-opaque', false)";
  webkit_web_view_evaluate_javascript(entry.view, script, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// How a transparent view shows the desktop behind it. Per-pixel transparency needs a compositing
// manager and accelerated compositing: WebKit's unaccelerated drawing blends each update over the
// previous frame, so a transparent view leaves trails. Everywhere else (no compositor, or software
// GL, where accelerated compositing costs several times the CPU) the view is opaque in the key
// colour and the window is shaped to what the page draws; compositors honour the shape as well.
// The acceleration policy is fixed when the view is made and never switched while it runs.
void apply_view_background(WebWindow& entry) {
  if (!entry.transparent_view) return;
  const bool see_through = gpu_renderer(entry.window) && gdk_screen_is_composited(gtk_widget_get_screen(entry.window));
  if (see_through) {
    const GdkRGBA clear = {0, 0, 0, 0};
    webkit_web_view_set_background_color(entry.view, &clear);
    entry.shaped.reset();
    ShapedFrame::remove_shape(entry.window);
  } else {
    const GdkRGBA key = {key_red, key_green, key_blue, 1.0};
    webkit_web_view_set_background_color(entry.view, &key);
    if (!entry.shaped) {
      entry.shaped = std::make_unique<ShapedFrame>();
      ShapedFrame::set_empty_shape(entry.window);
    }
  }
  mark_opaque_drawing(entry);
  gtk_widget_queue_draw(entry.window);
}

void on_composited_changed(GdkScreen*, gpointer data) {
  auto* core = static_cast<AppCore*>(data);
  for (auto& [id, entry] : core->windows) apply_view_background(*entry);
}

struct WindowSignals {
  AppCore* core;
  std::uint64_t id;
};

// A reparenting window manager gives the window a frame when it maps it, and the frame takes the
// clicks unless the shape is set again afterwards: apply it on every map.
gboolean on_window_mapped(GtkWidget*, GdkEvent*, gpointer data) {
  auto* signals = static_cast<WindowSignals*>(data);
  if (WebWindow* entry = signals->core->window_by_id(signals->id)) {
    apply_input_shape(*entry);
    // Window managers may drop the sticky state when a window is mapped again.
    if (entry->all_workspaces) gtk_window_stick(GTK_WINDOW(entry->window));
    // A window manager that draws a border round every window it maps (awesome) takes it off
    // again when asked; the strip sync asks too, should it come back later.
    if (entry->wanted.borderless && !read_shown_state(entry->window).borderless) {
      Taken border;
      border.border = true;
      ask_again(entry->window, border);
    }
  }
  return FALSE;
}

void drop_take_focus_on_realize(GtkWidget* window, gpointer) { drop_take_focus(window); }

// A move, a resize or a new frame reaches the window as a configure event, a frame that changes
// around an unmoved window as a change of its frame-extents property; an unmapped window's
// position is the one it asked for, not the window manager's.
gboolean forget_known_position(GtkWidget*, GdkEvent*, gpointer data) {
  auto* signals = static_cast<WindowSignals*>(data);
  signals->core->directory.forget_placement(signals->id);
  return FALSE;
}

// The directory's placement holds the scale with the position: a new scale makes it stale too.
void forget_placement_at_new_scale(GObject*, GParamSpec*, gpointer data) {
  auto* signals = static_cast<WindowSignals*>(data);
  signals->core->directory.forget_placement(signals->id);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* signals = static_cast<WindowSignals*>(data);
  if (event != WEBKIT_LOAD_FINISHED) return;
  if (WebWindow* entry = signals->core->window_by_id(signals->id)) mark_opaque_drawing(*entry);
}

// A shaped strip starts with an empty shape, so that nothing covers the desktop before its first
// frame; a strip may be shaped later on, so its page is never told it is hidden.
void on_window_realized(GtkWidget* window, gpointer data) {
  auto* signals = static_cast<WindowSignals*>(data);
  ShapedFrame::filter_events(window);
  WebWindow* entry = signals->core->window_by_id(signals->id);
  if (entry != nullptr && entry->shaped) ShapedFrame::set_empty_shape(entry->window);
  ShapedFrame::draw_unpaced(window);
}

gboolean draw_window(GtkWidget* widget, cairo_t* cr, gpointer data) {
  auto* signals = static_cast<WindowSignals*>(data);
  WebWindow* entry = signals->core->window_by_id(signals->id);
  if (entry != nullptr && entry->shaped && entry->shaped->draw(widget, GTK_WIDGET(entry->view), cr)) return TRUE;
  return clear_background(widget, cr, nullptr);
}

void on_window_destroyed(GtkWidget*, gpointer data) {
  auto* signals = static_cast<WindowSignals*>(data);
  AppCore& core = *signals->core;
  core.windows.erase(signals->id);
  core.directory.remove(signals->id);
  if (!core.windows.empty()) return;
  // The last window is gone: ask whether the application should end. Raised after the
  // destruction has finished, and only if no window has been opened meanwhile.
  (void)queue_on_loop(core, [&core] {
    if (!core.windows.empty()) return;
    RunEvent request{RunEvent::Kind::ExitRequested, std::nullopt};
    raise_run_event(core, request);
    if (request.exit_refused) return;
    core.exit_code = 0;
    gtk_main_quit();
  });
}

void free_signals(gpointer data, GClosure*) { delete static_cast<WindowSignals*>(data); }

Result<Window> build_on_loop(AppCore& core, const WindowSettings& settings) {
  if (settings.label.empty()) return Error{"a window needs a label"};
  if (core.window_by_label(settings.label) != nullptr)
    return Error{"a window labelled `" + settings.label + "` already exists"};

  const int scale = scale_at_physical_point(settings.position.x, settings.position.y);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* gtk_window = GTK_WINDOW(window);
  // The RGBA visual for shaped windows too, though they are opaque: the X server clears GTK's paint
  // buffer of each frame with a plain memory fill at 32 bits a pixel, at 24 with a slower masked loop.
  if (settings.transparent) {
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window)))
      gtk_widget_set_visual(window, visual);
    gtk_widget_set_app_paintable(window, TRUE);
  }
  gtk_window_set_decorated(gtk_window, settings.decorations);
  gtk_window_set_keep_above(gtk_window, settings.always_on_top);
  if (!settings.focused) {
    gtk_window_set_focus_on_map(gtk_window, FALSE);
    gtk_window_set_accept_focus(gtk_window, FALSE);
  }
  // An undecorated window is a utility window, which window managers leave without a titlebar
  // even where they title every normal window (awesome). On XWayland it keeps the normal type:
  // weston 14 dies when a window of the utility type is moved or resized, and a strip is moved
  // back whenever it is off its work area.
  if (!settings.decorations && !is_xwayland(gtk_widget_get_display(window)))
    gtk_window_set_type_hint(gtk_window, GDK_WINDOW_TYPE_HINT_UTILITY);
  gtk_window_set_skip_taskbar_hint(gtk_window, settings.skip_taskbar);
  gtk_window_set_skip_pager_hint(gtk_window, settings.skip_taskbar);
  if (settings.all_workspaces) gtk_window_stick(gtk_window);
  const int width = std::max(1, to_gdk(settings.inner_size.width, scale));
  const int height = std::max(1, to_gdk(settings.inner_size.height, scale));
  gtk_window_set_default_size(gtk_window, width, height);
  gtk_window_set_resizable(gtk_window, settings.resizable);
  gtk_window_move(gtk_window, to_gdk(settings.position.x, scale), to_gdk(settings.position.y, scale));

  auto entry = std::make_unique<WebWindow>();
  entry->id = core.next_window_id++;
  entry->label = settings.label;
  entry->window = window;
  entry->all_workspaces = settings.all_workspaces;
  entry->wanted = WantedShown{settings.always_on_top, settings.all_workspaces, settings.skip_taskbar,
                              !settings.decorations};

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // Later views share the first view's web process (one process for every strip).
  WebKitWebView* related = nullptr;
  for (auto& [id, other] : core.windows) {
    if (other->view != nullptr) { related = other->view; break; }
  }
  GObject* view_object =
      related != nullptr
          ? static_cast<GObject*>(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content,
                                               "related-view", related, nullptr))
          : static_cast<GObject*>(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content,
                                               "web-context", core.web_context, nullptr));
  g_object_unref(content);  // the view holds it
  WebKitWebView* view = WEBKIT_WEB_VIEW(view_object);
  entry->view = view;
  entry->transparent_view = settings.webview_transparent;
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                   gpu_renderer(window) ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                                                        : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  apply_view_background(*entry);
  if (!core.watching_compositor) {
    g_signal_connect(gtk_widget_get_screen(window), "composited-changed", G_CALLBACK(on_composited_changed), &core);
    core.watching_compositor = true;
  }
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

  WebWindow& stored = *entry;
  core.windows.emplace(stored.id, std::move(entry));
  core.directory.add(stored.id, stored.label);
  attach_page_channel(core, stored, content);
  watch_view_crossings(core, stored);

  g_signal_connect_data(window, "map-event", G_CALLBACK(on_window_mapped),
                        new WindowSignals{&core, stored.id}, free_signals, GConnectFlags(0));
  gtk_widget_add_events(window, GDK_PROPERTY_CHANGE_MASK);
  for (const char* change : {"configure-event", "property-notify-event", "map-event", "unmap-event"})
    g_signal_connect_data(window, change, G_CALLBACK(forget_known_position),
                          new WindowSignals{&core, stored.id}, free_signals, GConnectFlags(0));
  g_signal_connect_data(window, "notify::scale-factor", G_CALLBACK(forget_placement_at_new_scale),
                        new WindowSignals{&core, stored.id}, free_signals, GConnectFlags(0));
  if (stored.transparent_view)
    g_signal_connect_data(view, "load-changed", G_CALLBACK(on_load_changed), new WindowSignals{&core, stored.id},
                          free_signals, GConnectFlags(0));
  if (settings.transparent) {
    g_signal_connect_data(window, "draw", G_CALLBACK(draw_window), new WindowSignals{&core, stored.id},
                          free_signals, GConnectFlags(0));
    g_signal_connect_data(window, "realize", G_CALLBACK(on_window_realized), new WindowSignals{&core, stored.id},
                          free_signals, G_CONNECT_AFTER);
  }
  if (!settings.focused) {
    stored.takes_focus = false;
    g_signal_connect(window, "realize", G_CALLBACK(drop_take_focus_on_realize), nullptr);
    return_focus_from_unfocused_windows(core);
  }
  g_signal_connect_data(window, "destroy", G_CALLBACK(on_window_destroyed),
                        new WindowSignals{&core, stored.id}, free_signals, GConnectFlags(0));

  webkit_web_view_load_uri(view, (std::string(own_origin) + settings.entry_document).c_str());
  gtk_widget_show_all(window);
  if (settings.webview_focused) gtk_widget_grab_focus(GTK_WIDGET(view));
  return Window{stored.label, stored.id};
}

}  // namespace

std::vector<Monitor> list_monitors(const HostHandle& host) {
  auto answer = ask_loop<std::vector<Monitor>>(host.core(), [&core = host.core()]() -> Result<std::vector<Monitor>> {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return std::vector<Monitor>{};
    // Work areas are read from the X server (GDK does not keep them): only after a change.
    if (!monitors_may_have_changed(display) && !core.monitors_listed.empty()) return core.monitors_listed;
    std::vector<Monitor>& monitors = core.monitors_listed;
    monitors.clear();
    const int count = gdk_display_get_n_monitors(display);
    monitors.reserve(count);
    const std::vector<Strut> struts = read_struts(display);
    // GDK lists the primary monitor first when it starts but keeps its order when the primary
    // changes later: put the primary first ourselves, the others in GDK's order.
    std::vector<GdkMonitor*> order;
    order.reserve(count);
    for (int i = 0; i < count; ++i) {
      GdkMonitor* monitor = gdk_display_get_monitor(display, i);
      if (monitor == nullptr) continue;
      if (gdk_monitor_is_primary(monitor)) order.insert(order.begin(), monitor);
      else order.push_back(monitor);
    }
    for (GdkMonitor* monitor : order) {
      const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
      GdkRectangle geometry{}, known{};
      gdk_monitor_get_geometry(monitor, &geometry);
      gdk_monitor_get_workarea(monitor, &known);
      if (known.width <= 0 || known.height <= 0) known = geometry;
      // GDK's work area (the primary monitor's from the window manager, the whole monitor where
      // it publishes none) narrowed by the struts of the bars on this monitor, which GDK does not
      // apply to the other monitors, nor where the bars are nobody's clients (i3, awesome).
      PixelRect bars = strut_work_area(display, struts,
                                       PixelRect{geometry.x * scale, geometry.y * scale, geometry.width * scale,
                                                 geometry.height * scale});
      const int left = std::max(known.x * scale, bars.x), top = std::max(known.y * scale, bars.y);
      const int right = std::min((known.x + known.width) * scale, bars.x + bars.width);
      const int bottom = std::min((known.y + known.height) * scale, bars.y + bars.height);
      Monitor entry;
      entry.work_position = {left, top};
      entry.work_size = {static_cast<std::uint32_t>(std::max(0, right - left)),
                         static_cast<std::uint32_t>(std::max(0, bottom - top))};
      entry.scale_factor = scale;
      monitors.push_back(entry);
    }
    return monitors;
  });
  return answer ? std::move(answer).value() : std::vector<Monitor>{};
}

std::optional<Window> find_window(const HostHandle& host, std::string_view label) {
  auto answer = ask_loop<std::optional<Window>>(
      host.core(), [&core = host.core(), label]() -> Result<std::optional<Window>> {
        if (WebWindow* entry = core.window_by_label(label)) return std::optional<Window>(Window{entry->label, entry->id});
        return std::optional<Window>{};
      });
  return answer ? answer.value() : std::nullopt;
}

Result<Window> build_web_window(const HostHandle& host, const WindowSettings& settings) {
  return ask_loop<Window>(host.core(),
                          [&core = host.core(), &settings] { return build_on_loop(core, settings); });
}

// The directory holds the windows core.windows holds: any thread reads it without a visit to the loop.
std::map<std::string, Window> list_webview_windows(const HostHandle& host) {
  return host.core().directory.listing();
}

namespace {

// Runs `work` on the live window on the event-loop thread and waits for its answer; a window that
// has gone answers window_gone().
template <class T, class Work>
Result<T> on_live_window(const HostHandle& host, const Window& window, Work work) {
  AppCore& core = host.core();
  return ask_loop<T>(core, [&core, id = window.id, work = std::move(work)]() -> Result<T> {
    WebWindow* entry = core.window_by_id(id);
    if (entry == nullptr) return window_gone();
    return work(*entry, gtk_widget_get_scale_factor(entry->window));
  });
}

Status as_status(const Result<bool>& done) {
  if (!done) return done.error();
  return {};
}

PhysicalPosition outer_position_on_loop(AppCore& core, WebWindow& entry, int scale) {
  // gtk_window_get_position asks the X server for the frame (three round trips); the strip sync
  // asks every second and the click-through pass every 60 ms, while the answer changes only
  // with the events that make the window forget it. The directory keeps the last answer.
  if (std::optional<WindowPlacement> known = core.directory.placement(entry.id); known && known->scale == scale)
    return known->origin;
  int x = 0, y = 0;
  gtk_window_get_position(GTK_WINDOW(entry.window), &x, &y);
  const PhysicalPosition origin{to_physical(x, scale), to_physical(y, scale)};
  if (gtk_widget_get_mapped(entry.window)) core.directory.place(entry.id, WindowPlacement{origin, scale});
  return origin;
}

Result<CursorPosition> cursor_on_loop() {
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display != nullptr ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer == nullptr) return Error{"no pointer device"};
  double x = 0, y = 0;
  gdk_device_get_position_double(pointer, nullptr, &x, &y);
  const int scale = scale_at_gdk_point(static_cast<int>(x), static_cast<int>(y));
  return CursorPosition{x * scale, y * scale};
}

}  // namespace

Result<PhysicalPosition> window_outer_position(const HostHandle& host, const Window& window) {
  return on_live_window<PhysicalPosition>(host, window, [&core = host.core()](WebWindow& entry, int scale) {
    return outer_position_on_loop(core, entry, scale);
  });
}

Result<PhysicalSize> window_inner_size(const HostHandle& host, const Window& window) {
  return on_live_window<PhysicalSize>(host, window, [](WebWindow& entry, int scale) {
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(entry.window), &width, &height);
    return PhysicalSize{static_cast<std::uint32_t>(std::max(0, width) * scale),
                        static_cast<std::uint32_t>(std::max(0, height) * scale)};
  });
}

Result<double> window_scale_factor(const HostHandle& host, const Window& window) {
  return on_live_window<double>(host, window, [](WebWindow&, int scale) { return static_cast<double>(scale); });
}

Status move_window(const HostHandle& host, const Window& window, std::int32_t x, std::int32_t y) {
  return as_status(on_live_window<bool>(host, window, [x, y](WebWindow& entry, int scale) {
    gtk_window_move(GTK_WINDOW(entry.window), to_gdk(x, scale), to_gdk(y, scale));
    return true;
  }));
}

Status resize_window(const HostHandle& host, const Window& window, std::uint32_t width,
                     std::uint32_t height) {
  return as_status(on_live_window<bool>(host, window, [width, height](WebWindow& entry, int scale) {
    const int w = std::max(1, to_gdk(width, scale));
    const int h = std::max(1, to_gdk(height, scale));
    // A window that the user may not resize is sized by its request, so the request moves too.
    gtk_window_set_default_size(GTK_WINDOW(entry.window), w, h);
    gtk_widget_set_size_request(entry.window, -1, -1);
    gtk_window_resize(GTK_WINDOW(entry.window), w, h);
    return true;
  }));
}

Status close_web_window(const HostHandle& host, const Window& window) {
  AppCore& core = host.core();
  return queue_on_loop(core, [&core, id = window.id] {
    if (WebWindow* entry = core.window_by_id(id)) gtk_widget_destroy(entry->window);
  });
}

Status set_pass_through(const HostHandle& host, const Window& window, bool ignore_mouse) {
  AppCore& core = host.core();
  return queue_on_loop(core, [&core, id = window.id, ignore_mouse] {
    WebWindow* entry = core.window_by_id(id);
    if (entry == nullptr) return;
    entry->ignore_mouse = ignore_mouse;
    apply_input_shape(*entry);
    if (ignore_mouse) pointer_left_view(*entry);
  });
}

Result<bool> restore_window_shown(const HostHandle& host, const Window& window) {
  return on_live_window<bool>(host, window, [](WebWindow& entry, int) {
    // The user's "show desktop" hides the strip with every other window, and it stays hidden with
    // them (openbox ignores a request to show it then, icewm would show it alone over the desktop
    // the user asked to see). What was taken is asked for once the mode ends or a window is back.
    // Neither that nor a window that is whole is a window manager undoing an ask.
    if (!gtk_widget_get_realized(entry.window)) return false;
    const auto now = RestorePacing::Clock::now();
    if (desktop_shown(gtk_widget_get_display(entry.window))) {
      entry.pacing.settled(now);
      return false;
    }
    const Taken taken = taken_from(entry.wanted, read_shown_state(entry.window));
    if (!taken.any()) {
      entry.pacing.settled(now);
      return false;
    }
    if (!entry.pacing.ask_now(now)) return false;
    ask_again(entry.window, taken);
    return true;
  });
}

Result<CursorPosition> cursor_screen_position(const HostHandle& host) {
  return ask_loop<CursorPosition>(host.core(), cursor_on_loop);
}

CursorOverWindow cursor_over_window(const HostHandle& host, const Window& window) {
  AppCore& core = host.core();
  // Another thread reads a placement the loop already knows and asks the X server on a connection
  // of its own: no visit to the loop.
  if (!core.on_loop_thread()) {
    if (std::optional<WindowPlacement> placement = core.directory.placement(window.id))
      if (std::optional<CursorPosition> cursor = pointer_on_own_connection(core.x_display_name))
        return CursorOverWindow{*cursor, placement->origin, static_cast<double>(placement->scale)};
  }
  auto answer = ask_loop<CursorOverWindow>(core, [&core, id = window.id]() -> Result<CursorOverWindow> {
    WebWindow* entry = core.window_by_id(id);
    if (entry == nullptr) return CursorOverWindow{cursor_on_loop(), window_gone(), window_gone()};
    const int scale = gtk_widget_get_scale_factor(entry->window);
    return CursorOverWindow{cursor_on_loop(), outer_position_on_loop(core, *entry, scale), static_cast<double>(scale)};
  });
  if (!answer) return CursorOverWindow{answer.error(), answer.error(), answer.error()};
  return std::move(answer).value();
}

}  // namespace framework
