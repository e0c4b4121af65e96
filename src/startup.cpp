/*
 * Builds and runs the host application. run_host sets a terminate handler, keeps the start
 * environment, and registers the shared hit state, command handler, hooks and signal exit on a
 * builder. It then builds the application context on a separate thread with an 8 MiB stack and
 * hands builder and context to the event loop. The context thread and its caller share a
 * ContextJob on the caller's stack, which the caller reads only after joining the thread. Every
 * start-up failure ends in fail_fatally or _exit(101).
 */
#include "startup.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "commands.hpp"
#include "hit_boxes.hpp"
#include "platform/environment.hpp"
#include "setup.hpp"

namespace vorn {
namespace {

// 8 * 1024 * 1024 = 8388608 bytes.
constexpr std::size_t kContextStack = 8 * 1024 * 1024;

std::string os_error_text(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

// Valid only while an exception is being handled: the bare throw rethrows it, and with none active
// std::terminate would be called.
std::string current_exception_text() {
  try {
    throw;
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "unknown failure";
  }
}

struct ContextJob {
  const ContextThreadBody* body;
  context::ContextThreadSlot slot;
};

// When the body leaves no context, prints its failure under the thread's name before returning.
void* context_thread(void* raw) {
  auto* job = static_cast<ContextJob*>(raw);
  (*job->body)(job->slot);
  if (!job->slot.context) {
    std::string report = "thread 'app-context' failed:\n" + job->slot.failure + "\n";
    std::fwrite(report.data(), 1, report.size(), stderr);
  }
  return nullptr;
}

// Runs the context thread's body on a thread of its own with an 8 MiB stack and waits for it.
framework::AppContext build_context_on_own_thread(const framework::PageFiles* page_files,
                                                  const ContextThreadBody& body) {
  ContextJob job{&body, {}};
  job.slot.page_files = page_files;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // A failed setstacksize skips pthread_create, so its code is the one reported in the fatal
  // message.
  int error = pthread_attr_setstacksize(&attributes, kContextStack);
  pthread_t thread{};
  if (error == 0) error = pthread_create(&thread, &attributes, context_thread, &job);
  pthread_attr_destroy(&attributes);
  if (error != 0)
    framework::fail_fatally("unable to create thread with 8MiB stack: " + os_error_text(error));
  // Named after its job. The first thread keeps its name: on Linux it is the process's name.
  pthread_setname_np(thread, "app-context");
  // The join must come before the slot is read; job lives on this stack until then.
  pthread_join(thread, nullptr);
  if (!job.slot.context) {
    // sizeof line - 1 leaves out the terminating NUL.
    static const char line[] = "vorn: the generated application context failed during its creation\n";
    std::fwrite(line, 1, sizeof line - 1, stderr);
    // Flushed by hand because _exit does not flush stdio buffers.
    std::fflush(stderr);
    ::_exit(101);
  }
  return std::move(*job.slot.context);
}

// Terminate handler: reports the active exception's text, or "terminated" when terminate was
// called without one.
[[noreturn]] void on_escaped_failure() {
  std::string message = std::current_exception() ? current_exception_text() : "terminated";
  framework::fail_fatally(message);
}

}  // namespace

// Only exit requests whose exit_code tests false are refused; every other event passes untouched.
void on_run_event(const framework::HostHandle&, framework::RunEvent& event) {
  if (event.kind == framework::RunEvent::Kind::ExitRequested && !event.exit_code)
    framework::refuse_exit(event);
}

void run_host(const framework::PageFiles* page_files, const ContextThreadBody& context_thread_body) {
  // Set first, so an exception escaping any later step, on any thread, still ends through
  // fail_fatally.
  std::set_terminate(on_escaped_failure);
  platform::keep_start_environment();  // before the framework sets the toolkit's variables
  try {
    framework::AppBuilder builder = framework::new_app_builder();
    framework::manage_state(builder, std::make_shared<Hits>());
    framework::register_command_handler(builder, command_dispatcher);
    framework::register_setup_hook(builder, setup_desk);
    framework::register_page_load_hook(builder, forget_page_hit_boxes);
    // A signal to end (logout, Ctrl-C, kill) ends Vorn as "Quit Vorn" does.
    framework::exit_on_end_signals(builder, 0);
    // Blocks until the context thread ends, after every registration on the builder is done.
    framework::AppContext context = build_context_on_own_thread(page_files, context_thread_body);
    auto app = framework::build_app(std::move(builder), std::move(context));
    if (!app) framework::fail_fatally("vorn: failed to start: " + app.error().message);
    framework::run_app(std::move(app).value(), on_run_event);
  } catch (...) {
    // An exception from any step above ends the process here with its text.
    framework::fail_fatally(current_exception_text());
  }
}

}  // namespace vorn
