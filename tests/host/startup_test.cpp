// The whole start-up path on the headless backend, each case in a child process that must end.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <thread>

#include "startup.hpp"
#include "support.hpp"

namespace {

// Pixel data for the one-pixel default icon. It is global so that it outlives the context that
// points at it.
std::uint8_t g_icon[4] = {};

// A context-thread entry that fills the slot with a context holding only a default icon. That is
// enough for run_host to get past context building.
void working_context(context::ContextThreadSlot& slot) {
  framework::AppContext context;
  context.default_icon = framework::Image{g_icon, 1, 1};
  slot.context.emplace(std::move(context));
}

class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    // The threadsafe style re-runs the test binary for each EXPECT_EXIT, because run_host starts
    // threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::setenv("VORN_MARKER_DIR", markers.path().c_str(), 1);
  }
  test::TempDir markers;
};

// The real context entry reports "no page files" here. The child must end with 101 after the
// app-context thread's message and "application context failed".
TEST_F(Startup, AFailingContextBuilderEndsWith101) {
  EXPECT_EXIT(vorn::run_host(nullptr, context::context_thread_entry),
              ::testing::ExitedWithCode(101),
              "thread 'app-context' failed:\nno page files(.|\\n)*application context failed");
}

// fail_next_build makes the next build report "no display", which the main thread prints after the
// "vorn: failed to start: " prefix.
TEST_F(Startup, AFailingBuildEndsWith101AndSaysSo) {
  EXPECT_EXIT(
      {
        framework::headless::fail_next_build("no display");
        vorn::run_host(nullptr, working_context);
      },
      ::testing::ExitedWithCode(101), "thread 'main'(.|\\n)*vorn: failed to start: no display");
}

// The tray failure surfaces through the setup hook and carries both its own prefix and the setup
// hook's prefix.
TEST_F(Startup, AFailingSetupHookEndsWith101WithBothPrefixes) {
  EXPECT_EXIT(
      {
        framework::headless::fail_next_tray("no notification area");
        vorn::run_host(nullptr, working_context);
      },
      ::testing::ExitedWithCode(101),
      "thread 'main'(.|\n)*Failed to setup app: error encountered during setup hook: tray icon error: "
      "no notification area");
}

// Runs the host and, once it is up, the task on its event loop.
[[noreturn]] void run_host_then(std::function<void(const framework::HostHandle&)> task) {
  // Polls every 10 ms until an app exists, posts the task to its event loop once, then ends. The
  // thread is detached because run_host is expected to end the process itself.
  std::thread([task = std::move(task)] {
    for (;;) {
      if (auto host = framework::headless::latest_app()) {
        (void)framework::post_to_event_loop(*host, [host = *host, task] { task(host); });
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }).detach();
  vorn::run_host(nullptr, working_context);
}

// An empty pattern means any output is accepted; only the exit code 0 is checked.
TEST_F(Startup, QuitEndsTheRunningProgramWithZero) {
  EXPECT_EXIT(run_host_then([](const framework::HostHandle& host) {
                framework::headless::choose_menu_item(host, "quit");
              }),
              ::testing::ExitedWithCode(0), "");
}

TEST_F(Startup, ASignalToEndEndsItAsQuitDoes) {
  // Each signal runs in its own child process and must give the same exit code 0 as quit.
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    EXPECT_EXIT(run_host_then([signal](const framework::HostHandle& host) {
                  framework::headless::receive_end_signal(host, signal);
                }),
                ::testing::ExitedWithCode(0), "")
        << strsignal(signal);
  }
}

// Stores a box for strip0, then reloads its document. The child exits 0 only if the box was stored
// before the reload and is gone after it, and 3 otherwise.
TEST_F(Startup, ANewDocumentStartsWithoutTheTargetsItsWindowHadBefore) {
  // The outcome is the exit code: 0 when the new document's window has no boxes left.
  EXPECT_EXIT(run_host_then([](const framework::HostHandle& host) {
                framework::WindowSettings settings;
                settings.label = "strip0";
                (void)framework::build_web_window(host, settings);
                (void)framework::headless::invoke(host, "strip0", "set_hitboxes",
                                                  framework::Json{{"boxes", {{1, 2, 3, 4}}}});
                auto* hits = framework::lookup_state<vorn::Hits>(host);
                const bool stored = hits->snapshot()->contains("strip0");
                framework::headless::load_document(host, "strip0");
                framework::ask_exit(host, stored && !hits->snapshot()->contains("strip0") ? 0 : 3);
              }),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
