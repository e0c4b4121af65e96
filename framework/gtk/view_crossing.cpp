/*
 * Keeps each web window's pointer_inside flag in step with its view's crossings, and makes every
 * leave the view handles report the point (-1, -1) just outside it. watch_view_crossings must run
 * first: on_view_left both clears the flag and rewrites a leave from inside the view's allocation
 * into a moved copy. pointer_left_view relies on that handler when it builds its own leave for a
 * view the flag says still holds the pointer.
 */
#include "view_crossing.hpp"

namespace framework {

namespace {

// The point just outside the view's top-left corner: outside every element of the page.
constexpr double outside = -1;

bool inside_view(GtkWidget* view, double x, double y) {
  GtkAllocation area{};
  gtk_widget_get_allocation(view, &area);
  // These are local coordinates: a 200×100 view holds (199.5, 99) but not (200, 50) or (-1, -1).
  return x >= 0 && y >= 0 && x < area.width && y < area.height;
}

gboolean on_view_entered(GtkWidget* view, GdkEventCrossing*, gpointer data) {
  if (WebWindow* entry = static_cast<AppCore*>(data)->window_by_view(WEBKIT_WEB_VIEW(view))) entry->pointer_inside = true;
  return FALSE;
}

// Runs before WebKit's own handler: a leave from a point inside the view is handed on from outside
// it instead, and the original stops here.
gboolean on_view_left(GtkWidget* view, GdkEventCrossing* event, gpointer data) {
  if (WebWindow* entry = static_cast<AppCore*>(data)->window_by_view(WEBKIT_WEB_VIEW(view))) entry->pointer_inside = false;
  if (!inside_view(view, event->x, event->y)) return FALSE;
  GdkEvent* moved = gdk_event_copy(reinterpret_cast<GdkEvent*>(event));
  // Root coordinates shift by the same amount: a leave at x 40 with x_root 1040 becomes x -1 with
  // x_root 999.
  moved->crossing.x_root += outside - event->x;
  moved->crossing.y_root += outside - event->y;
  moved->crossing.x = outside;
  moved->crossing.y = outside;
  // The copy comes back through this handler, which now finds it outside the view and lets WebKit
  // have it.
  gtk_widget_event(view, moved);
  gdk_event_free(moved);
  return TRUE;
}

}  // namespace

void watch_view_crossings(AppCore& core, WebWindow& entry) {
  GtkWidget* view = GTK_WIDGET(entry.view);
  gtk_widget_add_events(view, GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
  g_signal_connect(view, "enter-notify-event", G_CALLBACK(on_view_entered), &core);
  g_signal_connect(view, "leave-notify-event", G_CALLBACK(on_view_left), &core);
}

void pointer_left_view(WebWindow& entry) {
  if (!entry.pointer_inside) return;
  GtkWidget* view = GTK_WIDGET(entry.view);
  GdkWindow* view_window = gtk_widget_get_window(view);
  GdkDisplay* display = gtk_widget_get_display(view);
  GdkSeat* seat = display != nullptr ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  // Without a realized window or a pointer device nothing is sent, and the flag stays set.
  if (view_window == nullptr || pointer == nullptr) return;
  GdkEvent* leave = gdk_event_new(GDK_LEAVE_NOTIFY);
  leave->crossing.window = GDK_WINDOW(g_object_ref(view_window));
  leave->crossing.send_event = TRUE;
  leave->crossing.time = GDK_CURRENT_TIME;
  int origin_x = 0, origin_y = 0;
  gdk_window_get_origin(view_window, &origin_x, &origin_y);
  leave->crossing.x = leave->crossing.y = outside;
  leave->crossing.x_root = origin_x + outside;
  leave->crossing.y_root = origin_y + outside;
  leave->crossing.mode = GDK_CROSSING_NORMAL;
  leave->crossing.detail = GDK_NOTIFY_ANCESTOR;
  gdk_event_set_device(leave, pointer);
  gdk_event_set_source_device(leave, pointer);
  gtk_widget_event(view, leave);  // through on_view_left, which marks the pointer gone
  gdk_event_free(leave);
}

}  // namespace framework
