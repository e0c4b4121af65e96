#pragma once
// Application assembly, the event loop and exit.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/image.hpp"
#include "framework/result.hpp"
#include "framework/state.hpp"

namespace framework {

struct AppContext;   // context.hpp
class InvokeCall;    // invoke.hpp
class AppCore;       // defined by the backend
struct Window;       // window.hpp

// A cloneable handle to the running application. Every thread that reaches the framework holds
// its own clone; copying is cloning.
class HostHandle {
 public:
  explicit HostHandle(std::shared_ptr<AppCore> core) : core_(std::move(core)) {}
  HostHandle clone() const { return *this; }
  AppCore& core() const { return *core_; }

 private:
  std::shared_ptr<AppCore> core_;
};

// What the event loop reports to the run callback.
struct RunEvent {
  enum class Kind { Ready, ExitRequested, Exit, Other };
  Kind kind = Kind::Other;
  // Only for ExitRequested: absent when the loop raises the request because its last window closed,
  // the requested code when the program asked to exit.
  std::optional<std::int32_t> exit_code;
  bool exit_refused = false;  // set by refuse_exit
};

class App;

// Handles one page command. Returns true when it handled (answered or rejected) the call; false
// lets the framework reject it as an unknown command.
using CommandHandler = std::function<bool(InvokeCall&& call)>;
using SetupHook = std::function<Status(App& app)>;
using RunCallback = std::function<void(const HostHandle& host, RunEvent& event)>;
// Runs on the event-loop thread whenever a window's page starts a new document: its first one and
// every later one (a reload, the page loaded again after its web process ended).
using PageLoadHook = std::function<void(const HostHandle& host, const Window& window)>;

struct AppBuilder {
  StateRegistry state;
  CommandHandler command_handler;  // default: handles nothing
  SetupHook setup_hook;            // default: does nothing and succeeds
  PageLoadHook page_load_hook;     // default: none
  // When set, SIGTERM, SIGINT and SIGHUP ask the event loop to exit with this code.
  std::optional<std::int32_t> end_signal_exit_code;
};

// The application being started or running.
class App {
 public:
  explicit App(HostHandle host) : host_(std::move(host)) {}
  const HostHandle& handle() const { return host_; }

 private:
  HostHandle host_;
};

AppBuilder new_app_builder();

template <class T>
AppBuilder& manage_state(AppBuilder& builder, std::shared_ptr<T> state) {
  builder.state.manage(std::move(state));
  return builder;
}
AppBuilder& register_command_handler(AppBuilder& builder, CommandHandler handler);
AppBuilder& register_setup_hook(AppBuilder& builder, SetupHook hook);
AppBuilder& register_page_load_hook(AppBuilder& builder, PageLoadHook hook);
// SIGTERM, SIGINT and SIGHUP (logout, Ctrl-C in the terminal) then end the application as
// ask_exit(host, code) does. They are handled on the event loop, not in a signal handler; one that
// the process was started ignoring (nohup) stays ignored.
AppBuilder& exit_on_end_signals(AppBuilder& builder, std::int32_t code);

// Builds the application from the builder and the application context (which it takes over).
Result<App> build_app(AppBuilder&& builder, AppContext&& context);

// Runs the event loop on the calling (first) thread and ends the process when the loop ends:
// with the code of the exit request that went through, or 101 when the setup hook fails.
[[noreturn]] void run_app(App&& app, RunCallback on_event);

// The text a failed setup hook stops the application with:
// "Failed to setup app: error encountered during setup hook: " + the hook's error text.
std::string setup_failure_text(std::string_view hook_error);

// Ends the process after a fatal failure on the first thread: writes a failure report naming the
// thread "main" with the message to standard error and exits with status 101 at once.
[[noreturn]] void fail_fatally(std::string_view message);

// Refuses an exit request; the event loop carries on.
void refuse_exit(RunEvent& event);

// Queues a request to end the event loop with the given code.
void ask_exit(const HostHandle& host, std::int32_t code);

// The application's default window icon: the context's icon, kept for the life of the application.
Image default_window_icon(const HostHandle& host);

// The managed object of type T, or nullptr.
StateRegistry& managed_state(const HostHandle& host);
template <class T>
T* lookup_state(const HostHandle& host) {
  return managed_state(host).template lookup<T>();
}

// Queues a task to run on the event-loop thread; on that thread itself it runs the task at once.
// Fails (and drops the task) when the event loop is gone.
Status post_to_event_loop(const HostHandle& host, std::function<void()> task);

}  // namespace framework
