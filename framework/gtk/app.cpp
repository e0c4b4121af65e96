// Application assembly, the GTK main loop, posted tasks and exit.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "core.hpp"

namespace framework {

namespace {

struct QueuedTask {
  std::function<void()> run;
};

gboolean run_queued_task(gpointer data) {
  auto* task = static_cast<QueuedTask*>(data);
  if (task->run) task->run();
  return G_SOURCE_REMOVE;
}

void free_queued_task(gpointer data) { delete static_cast<QueuedTask*>(data); }

[[noreturn]] void end_process(std::int32_t code) {
  std::fflush(stdout);
  std::fflush(stderr);
  // Background threads are never joined and may still hold framework handles: skip static
  // destructors rather than tear state down under them.
  _exit(code);
}

void open_configured_windows(AppCore& core) {
  for (const WindowConfig& config : core.context.config.windows) {
    WindowSettings settings;
    settings.label = config.label;
    settings.entry_document = "index.html";
    settings.inner_size = {800, 600};
    (void)build_web_window(core.handle(), settings);
  }
}

gboolean on_loop_ready(gpointer data) {
  AppCore& core = *static_cast<AppCore*>(data);
  open_configured_windows(core);
  if (core.setup_hook) {
    App app(core.handle());
    Status status = core.setup_hook(app);
    if (!status)
      fail_fatally(setup_failure_text(status.error().message));
  }
  RunEvent ready;
  ready.kind = RunEvent::Kind::Ready;
  raise_run_event(core, ready);
  return G_SOURCE_REMOVE;
}

}  // namespace

void raise_run_event(AppCore& core, RunEvent& event) {
  if (core.on_event) core.on_event(core.handle(), event);
}

Status queue_on_loop(AppCore& core, std::function<void()> task) {
  if (core.loop_gone.load()) return Error{"the event loop is gone"};
  // g_idle_add_full on the default context is thread-safe and wakes the loop; one priority for
  // every task keeps them in the order they were posted.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_queued_task, new QueuedTask{std::move(task)},
                  free_queued_task);
  return {};
}

namespace {

// Why GTK found no X display, in one line.
std::string no_x_display_text() {
  const char* display = std::getenv("DISPLAY");
  if (display != nullptr && *display != '\0') return std::string("cannot open the X display ") + display;
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland != nullptr && *wayland != '\0')
    return "cannot open an X display: DISPLAY is not set (on Wayland the strips need XWayland)";
  return "cannot open an X display: DISPLAY is not set";
}

// Shapes, keep-above, work areas and the pointer polls are X11 facts, so GTK runs on its X11
// backend, in a Wayland session through XWayland. WebKit's web process initialises GDK on its own
// and takes the backend from the environment (else it opens the Wayland compositor too), hence
// GDK_BACKEND as well; programs the host starts for the user keep the environment it started with.
void choose_x11_backend() {
  g_setenv("GDK_BACKEND", "x11", TRUE);
  gdk_set_allowed_backends("x11");
}

}  // namespace

Result<App> build_app(AppBuilder&& builder, AppContext&& context) {
  if (context.page_files == nullptr) return Error{"the application context carries no page files"};
  choose_x11_backend();  // before GTK opens any display
  if (!gtk_init_check(nullptr, nullptr)) return Error{no_x_display_text()};
  auto core = std::make_shared<AppCore>();
  core->self = core;
  core->loop_thread = std::this_thread::get_id();
  if (GdkDisplay* display = gdk_display_get_default()) core->x_display_name = gdk_display_get_name(display);
  core->state = std::move(builder.state);
  core->command_handler = std::move(builder.command_handler);
  core->setup_hook = std::move(builder.setup_hook);
  core->page_load_hook = std::move(builder.page_load_hook);
  core->end_signal_exit_code = builder.end_signal_exit_code;
  core->context = std::move(context);
  prepare_web_context(*core);
  return App(HostHandle(core));
}

void run_app(App&& app, RunCallback on_event) {
  std::shared_ptr<AppCore> core = app.handle().core().self.lock();
  core->on_event = std::move(on_event);
  g_idle_add_full(G_PRIORITY_HIGH, on_loop_ready, core.get(), nullptr);
  watch_end_signals(*core);
  gtk_main();
  core->loop_gone.store(true);
  RunEvent exit_event;
  exit_event.kind = RunEvent::Kind::Exit;
  raise_run_event(*core, exit_event);
  flush_tray_bus(*core);
  remove_tray_files(*core);
  end_process(core->exit_code);
}

void refuse_exit(RunEvent& event) { event.exit_refused = true; }

void ask_exit(const HostHandle& host, std::int32_t code) {
  AppCore& core = host.core();
  Status queued = queue_on_loop(core, [&core, code] {
    RunEvent request{RunEvent::Kind::ExitRequested, code};
    raise_run_event(core, request);
    if (request.exit_refused) return;
    core.exit_code = code;
    gtk_main_quit();
  });
  if (!queued) end_process(code);
}

StateRegistry& managed_state(const HostHandle& host) { return host.core().state; }

Image default_window_icon(const HostHandle& host) { return host.core().context.default_icon; }

Status post_to_event_loop(const HostHandle& host, std::function<void()> task) {
  AppCore& core = host.core();
  if (core.on_loop_thread()) {
    if (core.loop_gone.load()) return Error{"the event loop is gone"};
    task();
    return {};
  }
  return queue_on_loop(core, std::move(task));
}

}  // namespace framework
