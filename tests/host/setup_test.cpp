/*
 * Tests vorn::setup_desk and vorn::on_run_event on the headless backend. Each start builds an app
 * with the program's Hits state and command dispatcher. Its setup hook first plants the given
 * monitors and an optional tray failure in the headless world, and only then runs setup_desk.
 * Assertions read back what the world recorded: built labels, menu items, trays, run events and
 * exit codes. A ".alive" marker file in a per-test folder shows that the background threads
 * started. ExitPolicy calls on_run_event directly, without starting anything.
 */
#include <gtest/gtest.h>

#include <thread>

#include "setup.hpp"
#include "support.hpp"

namespace {

class Setup : public ::testing::Test {
 protected:
  // Points marker writes at this test's temporary folder before start runs, so the started threads
  // use it.
  void SetUp() override { ::setenv("VORN_MARKER_DIR", markers.path().c_str(), 1); }
  // Builds the application as the host does and makes it ready on this thread.
  framework::Status start(std::vector<framework::Monitor> monitors,
                          std::optional<std::string> tray_error = std::nullopt) {
    auto builder = framework::new_app_builder();
    framework::manage_state(builder, std::make_shared<vorn::Hits>());
    framework::register_command_handler(builder, vorn::command_dispatcher);
    // The monitors and tray error are captured by value and written when the hook runs inside
    // start, before setup_desk reads them.
    framework::register_setup_hook(builder, [this, monitors, tray_error](framework::App& app) {
      auto& world = framework::headless::world(app.handle());
      world.monitors = monitors;
      world.tray_error = tray_error;
      return vorn::setup_desk(app);
    });
    framework::AppContext context;
    // The tray check later compares the tray image's rgba with this array's address.
    context.default_icon = framework::Image{icon, 256, 256};
    app.emplace(std::move(framework::build_app(std::move(builder), std::move(context))).value());
    return framework::headless::start(*app, vorn::on_run_event);
  }
  framework::headless::World& world() { return framework::headless::world(app->handle()); }
  // Polls 200 times at 10 ms intervals, waiting about two seconds for the heartbeat marker to
  // appear.
  bool heartbeat_seen() {
    for (int i = 0; i < 200; ++i) {
      if (std::filesystem::exists(markers / ".alive")) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  test::TempDir markers;
  std::uint8_t icon[4] = {};
  std::optional<framework::App> app;
};

TEST_F(Setup, BringsUpStripsTrayAndThreads) {
  ASSERT_TRUE(start({{{0, 0}, {1920, 1040}, 1.0}}));
  EXPECT_EQ(world().built_labels, std::vector<std::string>{"strip0"});
  ASSERT_EQ(world().menu_items.size(), 1u);
  const auto& item = world().menu_items[0];
  EXPECT_EQ(item.id, "quit");
  EXPECT_EQ(item.text, "Quit Vorn");
  EXPECT_TRUE(item.enabled);
  EXPECT_FALSE(item.accelerator);
  ASSERT_EQ(world().trays.size(), 1u);
  EXPECT_EQ(world().trays[0].tooltip, "Vorn");
  EXPECT_EQ(world().trays[0].image.rgba, icon);
  EXPECT_EQ(world().trays[0].item_ids, std::vector<std::string>{"quit"});
  EXPECT_TRUE(heartbeat_seen());
}

TEST_F(Setup, WithoutMonitorsTheTrayAndThreadsStillStart) {
  ASSERT_TRUE(start({}));
  EXPECT_TRUE(world().windows.empty());
  EXPECT_EQ(world().trays.size(), 1u);
  EXPECT_TRUE(heartbeat_seen());
}

// The failure carries the "tray icon error: " prefix, and strip0 was already built, so the strips
// are synced before the tray is made. After 200 ms there is still no marker.
TEST_F(Setup, ARefusedTrayIconStopsTheSetupAfterTheFirstSync) {
  auto status = start({{{0, 0}, {100, 100}, 1.0}}, "no notification area");
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message, "tray icon error: no notification area");
  EXPECT_EQ(world().built_labels, std::vector<std::string>{"strip0"});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(std::filesystem::exists(markers / ".alive")) << "the heartbeat never started";
}

// Case changes, a trailing space, a prefix and the empty id all leave exit_code unset. run_pending
// runs the work that choosing an item queued.
TEST_F(Setup, OnlyTheExactQuitIdAsksToExitWithZero) {
  ASSERT_TRUE(start({{{0, 0}, {100, 100}, 1.0}}));
  for (const char* id : {"Quit", "quit ", "qui", "", "QUIT"}) {
    framework::headless::choose_menu_item(app->handle(), id);
    framework::headless::run_pending(app->handle());
    EXPECT_FALSE(world().exit_code) << '"' << id << '"';
  }
  framework::headless::choose_menu_item(app->handle(), "quit");
  framework::headless::run_pending(app->handle());
  EXPECT_EQ(world().exit_code, 0);
}

// Closing the last strip raises an exit request without a code, and on_run_event marks it refused.
TEST_F(Setup, ClosingEveryStripLeavesTheAppRunningAndQuitStillEndsIt) {
  ASSERT_TRUE(start({{{0, 0}, {100, 100}, 1.0}}));
  framework::headless::user_closes(app->handle(), "strip0");
  EXPECT_TRUE(world().windows.empty());
  EXPECT_FALSE(world().exit_code) << "the exit request without a code was refused";
  ASSERT_FALSE(world().run_events.empty());
  EXPECT_TRUE(world().run_events.back().exit_refused);
  // The strip sync thread brings the window back.
  for (int i = 0; i < 100 && world().windows.empty(); ++i)
    framework::headless::run_pending_for(app->handle(), 50);
  EXPECT_EQ(world().windows.count("strip0"), 1u);
  framework::headless::choose_menu_item(app->handle(), "quit");
  framework::headless::run_pending(app->handle());
  EXPECT_EQ(world().exit_code, 0);
}

// Only ExitRequested without a code is refused. Codes 0, 3 and -1 pass, and Ready and Exit are
// never marked. The event goes in with exit_refused false and is read back after the call.
TEST(ExitPolicy, RefusesOnlyRequestsWithoutACode) {
  const struct {
    framework::RunEvent::Kind kind;
    std::optional<std::int32_t> code;
    bool refused;
  } cases[] = {
      {framework::RunEvent::Kind::ExitRequested, std::nullopt, true},
      {framework::RunEvent::Kind::ExitRequested, 0, false},
      {framework::RunEvent::Kind::ExitRequested, 3, false},
      {framework::RunEvent::Kind::ExitRequested, -1, false},
      {framework::RunEvent::Kind::Ready, std::nullopt, false},
      {framework::RunEvent::Kind::Exit, std::nullopt, false},
  };
  test::HeadlessApp app;
  for (const auto& c : cases) {
    framework::RunEvent event{c.kind, c.code, false};
    vorn::on_run_event(app.host(), event);
    EXPECT_EQ(event.exit_refused, c.refused);
  }
}

}  // namespace
