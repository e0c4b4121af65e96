#pragma once
// The GTK backend's application object and the helpers its modules share. Everything in here is
// touched only on the event-loop thread, except the fields marked otherwise.
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "framework/app.hpp"
#include "framework/context.hpp"
#include "framework/invoke.hpp"
#include "framework/tray.hpp"
#include "framework/window.hpp"
#include "page_dispatch.hpp"
#include "shaped_frame.hpp"
#include "window_directory.hpp"
#include "wm_state.hpp"

namespace framework {

// The channel a window's current document opened with its hello. Its calls are served; those an
// earlier document sent on another channel, and that arrive after the hello, are not.
struct DocumentChannel {
  enum class Kind { None, ScriptMessages, Socket } kind = Kind::None;
  std::uint64_t connection = 0;  // the page-socket connection, for Socket
  bool operator==(const DocumentChannel&) const = default;
};

struct WebWindow {
  std::uint64_t id = 0;
  std::string label;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  bool ignore_mouse = false;
  bool pointer_inside = false;  // the view's pointer, as its enter and leave reports tell
  bool transparent_view = false;
  bool all_workspaces = false;
  bool takes_focus = true;
  WantedShown wanted;     // what the settings asked of the window manager
  RestorePacing pacing;   // when to ask for it again once taken
  // Set while the window is drawn opaque and shaped to what its page draws.
  std::unique_ptr<ShapedFrame> shaped;
  // The listeners the window's current document holds.
  PageListeners listeners;
  DocumentChannel document_channel;
};

class AppCore {
 public:
  StateRegistry state;
  CommandHandler command_handler;
  SetupHook setup_hook;
  PageLoadHook page_load_hook;
  std::optional<std::int32_t> end_signal_exit_code;
  AppContext context;
  RunCallback on_event;
  std::weak_ptr<AppCore> self;

  std::thread::id loop_thread;       // set once before any other thread exists
  std::string x_display_name;        // the toolkit's X display; set once before any other thread exists
  std::atomic<bool> loop_gone{false};  // read from every thread
  WindowDirectory directory;         // read from every thread

  WebKitWebContext* web_context = nullptr;
  std::map<std::uint64_t, std::unique_ptr<WebWindow>> windows;
  std::uint64_t next_window_id = 1;
  std::int32_t exit_code = 0;
  bool watching_compositor = false;
  std::vector<Monitor> monitors_listed;  // the last listing, kept while no monitor changes

  std::vector<MenuEventHandler> menu_handlers;
  std::vector<std::shared_ptr<TrayIconState>> tray_icons;  // kept for the life of the app

  HostHandle handle() { return HostHandle(self.lock()); }
  bool on_loop_thread() const { return std::this_thread::get_id() == loop_thread; }
  WebWindow* window_by_id(std::uint64_t id) {
    auto it = windows.find(id);
    return it == windows.end() ? nullptr : it->second.get();
  }
  WebWindow* window_by_label(std::string_view label) {
    for (auto& [id, entry] : windows)
      if (entry->label == label) return entry.get();
    return nullptr;
  }
  WebWindow* window_by_view(WebKitWebView* view) {
    for (auto& [id, entry] : windows)
      if (entry->view == view) return entry.get();
    return nullptr;
  }
};

// Queues a task on the default main context; the task is dropped (and freed) if the loop never
// runs it. Fails once the loop has ended.
Status queue_on_loop(AppCore& core, std::function<void()> task);

// Runs `work` on the event-loop thread and waits for its answer (at once on that thread).
template <class T>
Result<T> ask_loop(AppCore& core, std::function<Result<T>()> work) {
  if (core.on_loop_thread()) return work();
  auto answer = std::make_shared<std::promise<Result<T>>>();
  auto future = answer->get_future();
  Status queued = queue_on_loop(core, [answer, work = std::move(work)] { answer->set_value(work()); });
  if (!queued) return queued.error();
  try {
    return future.get();
  } catch (const std::future_error&) {  // the loop ended before it ran the task
    return Error{"the event loop is gone"};
  }
}

inline Error window_gone() { return Error{"the window is gone"}; }

// The web context and each window's page channel, used by application and window creation
// (web_context.cpp).
void prepare_web_context(AppCore& core);
void attach_page_channel(AppCore& core, WebWindow& window, WebKitUserContentManager* content);
void raise_run_event(AppCore& core, RunEvent& event);
// Removes the icon files written for StatusNotifier hosts (tray.cpp); called at exit.
void remove_tray_files(AppCore& core);
// Writes out what the tray's session bus still has queued (tray.cpp); called at exit.
void flush_tray_bus(AppCore& core);
// Watches for the end signals on the main loop when the builder asked for it (end_signals.cpp).
void watch_end_signals(AppCore& core);

}  // namespace framework
