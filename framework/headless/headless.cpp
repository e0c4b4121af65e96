// The headless backend: every framework operation on plain in-memory data.
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "framework/event.hpp"
#include "framework/headless.hpp"
#include "answer_once.hpp"
#include "page_dispatch.hpp"

namespace framework {

// The shared state behind every HostHandle of one application. Tasks queue here until the
// event-loop thread drains them, and the hooks, run callback and World all live here. It is held
// by shared_ptr: handles keep it alive, while queued tasks and menus hold weak_ptrs so that they
// do not.
class AppCore : public std::enable_shared_from_this<AppCore> {
 public:
  std::mutex queue_mutex;
  std::condition_variable queue_changed;
  std::deque<std::function<void()>> queue;
  // Once this is set, enqueue refuses every task, and both run_app's loop and run_pending stop
  // draining.
  bool loop_gone = false;  // under queue_mutex
  // A test switch that makes posting fail. It is atomic because set_posting_fails may flip it from
  // any thread, and post_to_event_loop reads it without the mutex.
  std::atomic<bool> posting_fails{false};
  // Set by build_app and set again by start. on_loop_thread compares against it to choose between
  // running a query directly and queuing it.
  std::thread::id loop_thread;

  StateRegistry state;
  CommandHandler command_handler;
  SetupHook setup_hook;
  PageLoadHook page_load_hook;
  std::optional<std::int32_t> end_signal_exit_code;
  AppContext context;
  RunCallback on_event;
  std::vector<MenuEventHandler> menu_handlers;
  // Ids count up from 1 and never repeat, so a stale handle to a closed window does not match a
  // later window built under the same label.
  std::uint64_t next_window_id = 1;
  headless::World world;

  HostHandle handle() { return HostHandle(shared_from_this()); }
  bool on_loop_thread() const { return std::this_thread::get_id() == loop_thread; }

  // Queues a task; false when the loop is gone or posting is made to fail.
  bool enqueue(std::function<void()> task) {
    {
      std::lock_guard lock(queue_mutex);
      if (loop_gone || posting_fails.load()) return false;
      queue.push_back(std::move(task));
    }
    // Notified after the lock is released, so woken waiters do not block on the mutex straight
    // away.
    queue_changed.notify_all();
    return true;
  }

  void end_loop(std::int32_t code) {
    world.exit_code = code;
    // The pending tasks are swapped out under the lock and never run. They are destroyed when this
    // function returns.
    std::deque<std::function<void()>> dropped;
    {
      std::lock_guard lock(queue_mutex);
      loop_gone = true;
      dropped.swap(queue);
    }
    queue_changed.notify_all();
    // Exit is raised only after loop_gone is set, so anything the callback tries to post during
    // Exit is refused.
    RunEvent exit_event{RunEvent::Kind::Exit, std::nullopt, false};
    raise(exit_event);
  }

  void raise(RunEvent& event) {
    if (on_event) on_event(handle(), event);
    // Recorded after the callback has seen the event, so a test sees exit_refused as the callback
    // left it.
    world.run_events.push_back(event);
  }

  // Raises an exit request; ends the loop unless the callback refuses it.
  void request_exit(std::optional<std::int32_t> code) {
    // exit_refused starts false; the callback refuses through refuse_exit on this same object.
    RunEvent event{RunEvent::Kind::ExitRequested, code, false};
    raise(event);
    // A request without a code ends the loop with 0.
    if (!event.exit_refused) end_loop(code.value_or(0));
  }

  // Runs `query` on the event-loop thread and hands back its answer; `fallback` when the loop
  // cannot answer.
  template <class R>
  R ask(std::function<R()> query, R fallback) {
    // On the loop thread the query runs at once. Queuing it and then waiting would deadlock,
    // because this thread is the one that drains the queue.
    if (on_loop_thread()) return query();
    // The promise sits behind a shared_ptr because std::function needs a copyable callable and
    // std::promise can only be moved.
    auto answer = std::make_shared<std::promise<R>>();
    auto future = answer->get_future();
    // When the task cannot be queued, the fallback is returned without waiting.
    if (!enqueue([answer, query = std::move(query)] { answer->set_value(query()); })) return fallback;
    try {
      return future.get();
    } catch (const std::future_error&) {
      return fallback;  // the loop ended with the query still queued
    }
  }

  // The label must be present and its id must match the handle's. For example, a handle {"main",
  // 1} finds nothing once "main" has been rebuilt with id 2.
  headless::FakeWindow* find(const Window& window) {
    auto it = world.windows.find(window.label);
    if (it == world.windows.end() || it->second.handle.id != window.id) return nullptr;
    return &it->second;
  }
};

struct MenuItemState {
  headless::MenuItemRecord record;
};
struct MenuState {
  // Weak, so a menu does not keep the application alive.
  std::weak_ptr<AppCore> core;
  std::vector<std::shared_ptr<MenuItemState>> items;
};
struct TrayIconState {};

namespace {

// Guards the three globals below, which any thread may touch.
std::mutex g_latest_mutex;
std::weak_ptr<AppCore> g_latest;
// One-shot failures: the next build_app consumes them.
std::optional<std::string> g_next_build_failure;
std::optional<std::string> g_next_tray_failure;

AppCore& core_of(const HostHandle& host) { return host.core(); }

Status gone() { return Error{"the window is gone"}; }

}  // namespace

// ---- application -------------------------------------------------------------------------------

Result<App> build_app(AppBuilder&& builder, AppContext&& context) {
  {
    // A pending build failure is taken and cleared first, so exactly one build fails.
    std::lock_guard lock(g_latest_mutex);
    if (g_next_build_failure) {
      Error error{std::move(*g_next_build_failure)};
      g_next_build_failure.reset();
      return error;
    }
  }
  auto core = std::make_shared<AppCore>();
  core->state = std::move(builder.state);
  core->command_handler = std::move(builder.command_handler);
  core->setup_hook = std::move(builder.setup_hook);
  core->page_load_hook = std::move(builder.page_load_hook);
  core->end_signal_exit_code = builder.end_signal_exit_code;
  core->context = std::move(context);
  // start later makes its own caller the loop thread.
  core->loop_thread = std::this_thread::get_id();
  {
    std::lock_guard lock(g_latest_mutex);
    // The pending tray failure moves into this application's world and the global is cleared, so
    // only the next application built sees it.
    core->world.tray_error = std::exchange(g_next_tray_failure, std::nullopt);
    g_latest = core;
  }
  return App(HostHandle(core));
}

// Runs start, then drains the queue until the loop ends. It never returns: _exit skips destructors
// and atexit handlers, and because _exit does not flush stdio, fflush(nullptr) flushes every
// output stream first.
void run_app(App&& app, RunCallback on_event) {
  AppCore& core = core_of(app.handle());
  Status setup = headless::start(app, std::move(on_event));
  if (!setup) fail_fatally(setup_failure_text(setup.error().message));
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(core.queue_mutex);
      // Sleeps until there is work or the loop has ended; end_loop notifies after setting
      // loop_gone.
      core.queue_changed.wait(lock, [&] { return core.loop_gone || !core.queue.empty(); });
      if (core.loop_gone) break;
      task = std::move(core.queue.front());
      core.queue.pop_front();
    }
    // The task runs outside the lock, so it may queue further tasks.
    task();
  }
  std::fflush(nullptr);
  ::_exit(core.world.exit_code.value_or(0));
}

void refuse_exit(RunEvent& event) { event.exit_refused = true; }

void ask_exit(const HostHandle& host, std::int32_t code) {
  AppCore& core = core_of(host);
  // The queued request holds only a weak reference, so it does nothing if the application is gone
  // when it runs.
  std::weak_ptr<AppCore> weak = core.shared_from_this();
  bool queued = core.enqueue([weak, code] {
    if (auto alive = weak.lock()) alive->request_exit(code);
  });
  // When the request cannot be queued, only the exit code is recorded.
  if (!queued) core.world.exit_code = code;  // the real framework would end the process here
}

StateRegistry& managed_state(const HostHandle& host) { return core_of(host).state; }

Image default_window_icon(const HostHandle& host) { return core_of(host).context.default_icon; }

Status post_to_event_loop(const HostHandle& host, std::function<void()> task) {
  AppCore& core = core_of(host);
  // On the loop thread the task runs immediately instead of queuing, unless posting is made to
  // fail.
  if (core.on_loop_thread()) {
    if (core.posting_fails.load()) return Error{"the event loop is gone"};
    task();
    return {};
  }
  if (!core.enqueue(std::move(task))) return Error{"the event loop is gone"};
  return {};
}

// ---- windows -----------------------------------------------------------------------------------

std::vector<Monitor> list_monitors(const HostHandle& host) {
  AppCore& core = core_of(host);
  // When the loop cannot answer, the list is empty.
  return core.ask<std::vector<Monitor>>([&core] { return core.world.monitors; }, {});
}

std::optional<Window> find_window(const HostHandle& host, std::string_view label) {
  AppCore& core = core_of(host);
  // Copied into a string, because the queued query may run after the caller's string_view no
  // longer points at valid data.
  std::string key(label);
  return core.ask<std::optional<Window>>(
      [&core, key]() -> std::optional<Window> {
        auto it = core.world.windows.find(key);
        if (it == core.world.windows.end()) return std::nullopt;
        return it->second.handle;
      },
      std::nullopt);
}

Result<Window> build_web_window(const HostHandle& host, const WindowSettings& settings) {
  AppCore& core = core_of(host);
  return core.ask<Result<Window>>(
      [&core, settings]() -> Result<Window> {
        auto& w = core.world;
        // The injected-failure list is checked before the duplicate check, so a listed label fails
        // even when no window has it.
        if (std::find(w.failing_builds.begin(), w.failing_builds.end(), settings.label) !=
            w.failing_builds.end())
          return Error{"the web view could not be created"};
        if (w.windows.count(settings.label) != 0)
          return Error{"a window with the label `" + settings.label + "` already exists"};
        headless::FakeWindow window;
        // For example, the first window built gets id 1 and the next gets id 2.
        window.handle = Window{settings.label, core.next_window_id++};
        window.settings = settings;
        window.position = settings.position;
        window.size = settings.inner_size;
        window.above = settings.always_on_top;
        window.sticky = settings.all_workspaces;
        window.skip_taskbar = settings.skip_taskbar;
        window.borderless = !settings.decorations;
        // The scale comes from the first monitor whose work position equals the requested position
        // exactly. For example, a position of (1920,0) with a monitor at (1920,0) and scale 2
        // gives 2. Without a match it stays 1.0.
        for (const auto& monitor : w.monitors) {
          if (monitor.work_position == settings.position) {
            window.scale_factor = monitor.scale_factor;
            break;
          }
        }
        // Only successful builds are recorded.
        w.built_labels.push_back(settings.label);
        // The handle is copied before the window is moved into the map.
        Window handle = window.handle;
        w.windows.emplace(settings.label, std::move(window));
        return handle;
      },
      Error{"the event loop is gone"});
}

std::map<std::string, Window> list_webview_windows(const HostHandle& host) {
  AppCore& core = core_of(host);
  return core.ask<std::map<std::string, Window>>(
      [&core] {
        std::map<std::string, Window> all;
        for (const auto& [label, window] : core.world.windows) all.emplace(label, window.handle);
        return all;
      },
      {});
}

namespace {

// Runs `work` on the live fake window on the event-loop thread; fails when the window is gone.
template <class R, class Work>
Result<R> on_fake_window(const HostHandle& host, const Window& window, Work work) {
  AppCore& core = core_of(host);
  return core.ask<Result<R>>(
      [&core, window, work]() -> Result<R> {
        auto* fake = core.find(window);
        // The shared "gone" error is converted into this query's Result type.
        if (fake == nullptr) return gone().error();
        return work(*fake);
      },
      Error{"the event loop is gone"});
}

// Shared by window_outer_position and cursor_over_window. The injected flag turns the answer into
// an error.
Result<PhysicalPosition> fake_position(const headless::FakeWindow& fake) {
  return fake.fail_position ? Result<PhysicalPosition>(Error{"no position"}) : fake.position;
}

Result<double> fake_scale(const headless::FakeWindow& fake) {
  return fake.fail_scale ? Result<double>(Error{"no scale factor"}) : fake.scale_factor;
}

}  // namespace

Result<PhysicalPosition> window_outer_position(const HostHandle& host, const Window& window) {
  return on_fake_window<PhysicalPosition>(host, window, fake_position);
}

Result<PhysicalSize> window_inner_size(const HostHandle& host, const Window& window) {
  return on_fake_window<PhysicalSize>(host, window, [](headless::FakeWindow& fake) {
    return fake.fail_size ? Result<PhysicalSize>(Error{"no size"}) : fake.size;
  });
}

Result<double> window_scale_factor(const HostHandle& host, const Window& window) {
  return on_fake_window<double>(host, window, fake_scale);
}

Status move_window(const HostHandle& host, const Window& window, std::int32_t x, std::int32_t y) {
  // moves counts only moves that were carried out, not refused ones.
  return on_fake_window<void>(host, window, [x, y](headless::FakeWindow& fake) -> Status {
    if (fake.fail_move) return Error{"move refused"};
    fake.position = {x, y};
    ++fake.moves;
    return {};
  });
}

Status resize_window(const HostHandle& host, const Window& window, std::uint32_t width,
                     std::uint32_t height) {
  return on_fake_window<void>(host, window, [width, height](headless::FakeWindow& fake) -> Status {
    if (fake.fail_resize) return Error{"resize refused"};
    fake.size = {width, height};
    ++fake.resizes;
    return {};
  });
}

// Works in two stages. On the loop thread the query checks the window and its injected failure,
// then queues the close. The close runs after the current task and checks again.
Status close_web_window(const HostHandle& host, const Window& window) {
  AppCore& core = core_of(host);
  std::weak_ptr<AppCore> weak = core.shared_from_this();
  auto close = [weak, window] {
    auto alive = weak.lock();
    // The window may already be gone by the time the close runs, for example after two closes were
    // queued for it.
    if (!alive || alive->find(window) == nullptr) return;
    alive->world.windows.erase(window.label);
    alive->world.closed_labels.push_back(window.label);
    // Closing the last window raises an exit request without a code. If the callback does not
    // refuse it, the loop ends with 0.
    if (alive->world.windows.empty()) alive->request_exit(std::nullopt);
  };
  return core.ask<Status>(
      [&core, window, close]() -> Status {
        auto* fake = core.find(window);
        if (fake == nullptr) return gone();
        if (fake->fail_close) return Error{"close refused"};
        // Carried out after the current task, like a queued close request.
        if (!core.enqueue(close)) return Error{"the event loop is gone"};
        return {};
      },
      Error{"the event loop is gone"});
}

Result<bool> restore_window_shown(const HostHandle& host, const Window& window) {
  AppCore& core = core_of(host);
  return on_fake_window<bool>(host, window, [&core](headless::FakeWindow& fake) -> Result<bool> {
    if (fake.fail_restore) return Error{"the window manager cannot be asked"};
    const WindowSettings& wanted = fake.settings;
    // Something was taken away. For example, the settings asked for always_on_top while above is
    // now false.
    const bool taken = !fake.shown || (wanted.always_on_top && !fake.above) ||
                       (wanted.all_workspaces && !fake.sticky) || (wanted.skip_taskbar && !fake.skip_taskbar) ||
                       (!wanted.decorations && !fake.borderless);
    // Answers false without changing anything when nothing was taken or the desktop is shown.
    if (!taken || core.world.desktop_shown) return false;
    fake.shown = true;
    // Each state is ORed, so states the window manager granted are never removed.
    fake.above = fake.above || wanted.always_on_top;
    fake.sticky = fake.sticky || wanted.all_workspaces;
    fake.skip_taskbar = fake.skip_taskbar || wanted.skip_taskbar;
    fake.borderless = fake.borderless || !wanted.decorations;
    ++fake.restores;
    return true;
  });
}

// The change is posted and not awaited. The Status reports only whether the post succeeded, and a
// window that is gone by then is silently skipped.
Status set_pass_through(const HostHandle& host, const Window& window, bool ignore_mouse) {
  AppCore& core = core_of(host);
  std::weak_ptr<AppCore> weak = core.shared_from_this();
  return post_to_event_loop(host, [weak, window, ignore_mouse] {
    auto alive = weak.lock();
    if (!alive) return;
    if (auto* fake = alive->find(window)) {
      fake->ignores_mouse = ignore_mouse;
      fake->pass_through_requests.push_back(ignore_mouse);
    }
  });
}

namespace {

Result<CursorPosition> fake_cursor(AppCore& core) {
  // No cursor in the world makes the query fail.
  if (!core.world.cursor) return Error{"no cursor"};
  return *core.world.cursor;
}

}  // namespace

Result<CursorPosition> cursor_screen_position(const HostHandle& host) {
  AppCore& core = core_of(host);
  return core.ask<Result<CursorPosition>>([&core] { return fake_cursor(core); }, Error{"the event loop is gone"});
}

CursorOverWindow cursor_over_window(const HostHandle& host, const Window& window) {
  AppCore& core = core_of(host);
  // When the loop cannot answer, all three parts of the answer carry this error.
  const Error loop_gone{"the event loop is gone"};
  return core.ask<CursorOverWindow>(
      [&core, window]() -> CursorOverWindow {
        auto* fake = core.find(window);
        // For a window that is gone, the cursor is still reported; the position and scale are
        // errors.
        if (fake == nullptr) return {fake_cursor(core), gone().error(), gone().error()};
        return {fake_cursor(core), fake_position(*fake), fake_scale(*fake)};
      },
      CursorOverWindow{loop_gone, loop_gone, loop_gone});
}

// ---- events ------------------------------------------------------------------------------------

Status emit_to_all(const HostHandle& host, std::string_view name, const nlohmann::json& payload) {
  // The name is validated on the caller's thread, so an invalid name fails even when the loop is
  // gone.
  if (!is_valid_event_name(name)) return Error{invalid_event_name_text(name)};
  AppCore& core = core_of(host);
  std::string event(name);
  return core.ask<Status>(
      [&core, event, payload]() -> Status {
        // Windows are visited in label order. The first listening window with failed delivery
        // stops the emit, and deliveries already recorded for earlier labels stay recorded.
        for (auto& [label, window] : core.world.windows) {
          auto listening = window.page_listeners.find(event);
          if (listening == window.page_listeners.end()) continue;
          if (window.fail_delivery) return Error{"the page could not be reached"};
          // One delivery per registered listener: two listeners for the event record two
          // deliveries.
          for (std::size_t i = 0; i < listening->second.size(); ++i)
            core.world.deliveries.push_back({label, event, payload});
        }
        return {};
      },
      Error{"the event loop is gone"});
}

// ---- tray --------------------------------------------------------------------------------------

Result<MenuItem> create_menu_item(App& app, std::string id, std::string text, bool enabled,
                                  std::optional<std::string> accelerator) {
  AppCore& core = core_of(app.handle());
  // The record is built on the caller's thread; it joins world.menu_items on the loop thread.
  auto state = std::make_shared<MenuItemState>();
  state->record = {std::move(id), std::move(text), enabled, std::move(accelerator)};
  return core.ask<Result<MenuItem>>(
      [&core, state]() -> Result<MenuItem> {
        core.world.menu_items.push_back(state->record);
        return MenuItem{state};
      },
      Error{"the event loop is gone"});
}

Result<Menu> create_menu(App& app) {
  AppCore& core = core_of(app.handle());
  auto state = std::make_shared<MenuState>();
  state->core = core.shared_from_this();
  return Menu{state};
}

Status append_menu_item(Menu& menu, const MenuItem& item) {
  auto core = menu.state->core.lock();
  // The menu holds the core only weakly, so an append after the application is destroyed fails
  // here.
  if (!core) return Error{"menu error: the application is gone"};
  return core->ask<Status>(
      [&core, &menu, &item]() -> Status {
        // While set, every append fails with the menu layer's text.
        if (core->world.menu_append_error) return Error{"menu error: " + *core->world.menu_append_error};
        menu.state->items.push_back(item.state);
        return {};
      },
      Error{"the event loop is gone"});
}

Result<TrayIcon> create_tray_icon(App& app, const Image& image, std::string tooltip,
                                  const Menu& menu, MenuEventHandler on_menu_event) {
  AppCore& core = core_of(app.handle());
  return core.ask<Result<TrayIcon>>(
      [&]() -> Result<TrayIcon> {
        // The injected tray failure is checked first, so a failed tray leaves no record and no
        // handler.
        if (core.world.tray_error) return Error{"tray icon error: " + *core.world.tray_error};
        headless::TrayRecord record{image, tooltip, {}, {}};
        // Item ids and texts are copied now, so items appended to the menu later do not appear in
        // this record.
        for (const auto& item : menu.state->items) {
          record.item_ids.push_back(item->record.id);
          record.item_texts.push_back(item->record.text);
        }
        core.world.trays.push_back(std::move(record));
        // choose_menu_item calls every stored handler.
        core.menu_handlers.push_back(std::move(on_menu_event));
        return TrayIcon{std::make_shared<TrayIconState>()};
      },
      Error{"the event loop is gone"});
}

// ---- harness -----------------------------------------------------------------------------------

namespace headless {

World& world(const HostHandle& host) { return core_of(host).world; }

// Makes the caller the loop thread, then builds one window with default settings for each
// configured label, ignoring build failures. The setup hook runs next, and Ready is raised only
// when it succeeds.
Status start(App& app, RunCallback on_event) {
  AppCore& core = core_of(app.handle());
  core.loop_thread = std::this_thread::get_id();
  core.on_event = std::move(on_event);
  for (const auto& config : core.context.config.windows) {
    WindowSettings settings;
    settings.label = config.label;
    (void)build_web_window(app.handle(), settings);
  }
  // Without a setup hook, setup succeeds.
  Status setup = core.setup_hook ? core.setup_hook(app) : Status();
  if (!setup) return setup;
  RunEvent ready{RunEvent::Kind::Ready, std::nullopt, false};
  core.raise(ready);
  return {};
}

// Also runs tasks that earlier tasks queue. For example, a queued A that queues B returns 2. It
// stops early once a task ends the loop.
std::size_t run_pending(const HostHandle& host) {
  AppCore& core = core_of(host);
  std::size_t ran = 0;
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(core.queue_mutex);
      if (core.queue.empty() || core.loop_gone) return ran;
      task = std::move(core.queue.front());
      core.queue.pop_front();
    }
    task();
    ++ran;
  }
}

std::size_t run_pending_for(const HostHandle& host, int timeout_ms) {
  AppCore& core = core_of(host);
  {
    std::unique_lock lock(core.queue_mutex);
    // Returns on timeout too, so the drain that follows may run nothing and return 0.
    core.queue_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                [&] { return core.loop_gone || !core.queue.empty(); });
  }
  return run_pending(host);
}

namespace {

ChannelHost channel_host(AppCore& core) {
  // A fresh channel view of the core is built for each call: the resolved permissions, the command
  // handler and the page-load hook.
  return ChannelHost{core.handle(), core.context.permissions.resolved, core.command_handler, core.page_load_hook};
}

// Every page of a headless window counts as one of the application's own.
CallingPage calling_page(FakeWindow& window) { return CallingPage{window.handle, true, window.page_listeners}; }

}  // namespace

// Dispatches on the caller's thread without queuing, so it is meant for the loop thread. An answer
// that arrives only after the dispatch returns is not seen here.
Result<Json> invoke(const HostHandle& host, const std::string& label, const std::string& command,
                    InvokeBody body) {
  AppCore& core = core_of(host);
  auto window = core.world.windows.find(label);
  // Reads the world directly, which the World rules allow only on the loop thread.
  if (window == core.world.windows.end()) return Error{"no window `" + label + "`"};
  auto answer = std::make_shared<std::optional<Result<Json>>>();
  CallingPage page = calling_page(window->second);
  run_page_call(channel_host(core), page, PageCall{command, std::move(body), true},
                answer_once(host, [answer](Result<Json> result) { *answer = std::move(result); }));
  if (!answer->has_value()) return Error{"the call was never answered"};
  return std::move(**answer);
}

void user_closes(const HostHandle& host, const std::string& label) {
  AppCore& core = core_of(host);
  auto it = core.world.windows.find(label);
  if (it == core.world.windows.end()) return;
  // The handle is copied out because the close erases the map entry. run_pending then carries out
  // the queued close before this returns.
  Window handle = it->second.handle;
  (void)close_web_window(host, handle);
  run_pending(host);
}

void load_document(const HostHandle& host, const std::string& label) {
  AppCore& core = core_of(host);
  auto it = core.world.windows.find(label);
  if (it == core.world.windows.end()) return;
  CallingPage page = calling_page(it->second);
  // begin_document starts a new document for the window's page.
  begin_document(channel_host(core), page);
}

void receive_end_signal(const HostHandle& host, int signal) {
  AppCore& core = core_of(host);
  // With an exit code configured, the exit is queued as a request that the run callback may still
  // refuse.
  if (core.end_signal_exit_code) {
    ask_exit(host, *core.end_signal_exit_code);
    return;
  }
  // Not handled: the signal's default action ends the process, as it would for real.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void choose_menu_item(const HostHandle& host, const std::string& id) {
  AppCore& core = core_of(host);
  // Every handler receives the event in the order the trays were created, whether or not the id
  // names an item.
  for (const auto& handler : core.menu_handlers) handler(host, MenuEvent{id});
}

void set_posting_fails(const HostHandle& host, bool fails) { core_of(host).posting_fails = fails; }

void fail_next_build(std::string message) {
  std::lock_guard lock(g_latest_mutex);
  // Replaces any failure still pending.
  g_next_build_failure = std::move(message);
}

void fail_next_tray(std::string message) {
  std::lock_guard lock(g_latest_mutex);
  g_next_tray_failure = std::move(message);
}

std::optional<HostHandle> latest_app() {
  std::lock_guard lock(g_latest_mutex);
  // Null once the application has been destroyed.
  if (auto core = g_latest.lock()) return HostHandle(core);
  return std::nullopt;
}

}  // namespace headless
}  // namespace framework
