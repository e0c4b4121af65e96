#pragma once
// Test harness of the headless backend. The thread that starts the application is the event-loop
// thread: posted tasks queue until that thread drains them, and queries from other threads wait
// until it does.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/app.hpp"
#include "framework/context.hpp"
#include "framework/invoke.hpp"
#include "framework/tray.hpp"
#include "framework/window.hpp"
#include "page_dispatch.hpp"

namespace framework::headless {

struct FakeWindow {
  Window handle;
  WindowSettings settings;  // as built
  PhysicalPosition position;
  PhysicalSize size;
  double scale_factor = 1.0;
  bool ignores_mouse = false;
  std::vector<bool> pass_through_requests;  // every set_pass_through carried out, in order
  int moves = 0;
  int resizes = 0;
  // What the window manager granted of the settings; a test takes them away as a window manager
  // would, and restore_window_shown puts back what the settings asked.
  bool shown = true;
  bool above = false;
  bool sticky = false;
  bool skip_taskbar = false;  // and the pager
  bool borderless = false;
  int restores = 0;  // restore_window_shown calls that asked for something
  // Injected failures of the window's queries and changes.
  bool fail_position = false;
  bool fail_size = false;
  bool fail_scale = false;
  bool fail_move = false;
  bool fail_resize = false;
  bool fail_close = false;
  bool fail_delivery = false;
  bool fail_restore = false;
  PageListeners page_listeners;  // those of the page's current document
};

struct Delivery {
  std::string label;
  std::string event;
  Json payload;
};

struct TrayRecord {
  Image image;
  std::string tooltip;
  std::vector<std::string> item_ids;
  std::vector<std::string> item_texts;
};

struct MenuItemRecord {
  std::string id;
  std::string text;
  bool enabled = false;
  std::optional<std::string> accelerator;
};

// Everything a test can see and set. Touch it only on the event-loop thread.
struct World {
  std::vector<Monitor> monitors;
  bool desktop_shown = false;  // the user shows the desktop: restore_window_shown asks nothing
  std::optional<CursorPosition> cursor;  // nothing: the cursor query fails
  std::map<std::string, FakeWindow> windows;
  std::vector<std::string> failing_builds;  // labels whose build_web_window fails
  std::vector<std::string> built_labels;    // every successful build, in order
  std::vector<std::string> closed_labels;   // every close carried out, in order
  std::vector<Delivery> deliveries;
  std::vector<MenuItemRecord> menu_items;
  std::vector<TrayRecord> trays;
  std::optional<std::string> menu_append_error;  // the menu layer's text
  std::optional<std::string> tray_error;         // the tray layer's text
  std::vector<RunEvent> run_events;  // every run event after the callback saw it
  std::optional<std::int32_t> exit_code;  // set when an exit request went through
};

World& world(const HostHandle& host);

// Builds nothing special: use build_app as the host does. Then start() makes the calling thread
// the event-loop thread, raises Ready (running the setup hook first) and returns the hook's result.
Status start(App& app, RunCallback on_event);

// Runs queued tasks on the event-loop thread until the queue is empty; returns how many ran.
std::size_t run_pending(const HostHandle& host);
// Waits until at least one task is queued (or the timeout passes), then runs what is pending.
std::size_t run_pending_for(const HostHandle& host, int timeout_ms);

// A page call from the window's page, as the bridge would deliver it, through the channel's one
// dispatch; the answer given before it returns, or "the call was never answered".
Result<Json> invoke(const HostHandle& host, const std::string& label, const std::string& command,
                    InvokeBody body = Json::object());

// The user closes a window (an exit request without a code follows when it was the last).
void user_closes(const HostHandle& host, const std::string& label);

// The window's page starts a new document (begin_document): its listeners are gone and the
// page-load hook runs.
// (A built window has loaded none until this is called.)
void load_document(const HostHandle& host, const std::string& label);

// The process receives SIGTERM, SIGINT or SIGHUP; call it on the event-loop thread. Without
// exit_on_end_signals the signal's default action ends the process.
void receive_end_signal(const HostHandle& host, int signal);

// The user chooses a tray menu item.
void choose_menu_item(const HostHandle& host, const std::string& id);

// Makes post_to_event_loop (and so every queued request) fail, as when the loop is gone.
void set_posting_fails(const HostHandle& host, bool fails);

// Makes the next build_app fail with this text.
void fail_next_build(std::string message);
// Makes the tray icon of the next application built fail with this tray-layer text.
void fail_next_tray(std::string message);

// The handle of the application most recently built, from any thread (for whole-program tests).
std::optional<HostHandle> latest_app();

}  // namespace framework::headless
