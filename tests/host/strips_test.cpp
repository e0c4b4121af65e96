/*
 * Tests vorn::sync_strips, which keeps one window per monitor index labelled "strip<index>",
 * against a headless world whose monitors and window states the tests edit directly. Each sync
 * runs one pass, then drains the loop queue so that closes the pass queued have happened before
 * any assertion. The moves, resizes and restores counters show which windows a pass touched. The
 * last tests check that Hits entries do not survive a rebuilt window or a new document, and that
 * strip_sync_loop's passes run on the loop thread.
 */
#include <gtest/gtest.h>

#include "strips.hpp"
#include "support.hpp"

namespace {

using framework::Monitor;

Monitor monitor(int x, int y, unsigned w, unsigned h, double scale = 1.0) {
  return Monitor{{x, y}, {w, h}, scale};
}

class Strips : public ::testing::Test {
 protected:
  // Without draining the queue, surplus windows would still appear open when the test checks them.
  void sync() {
    vorn::sync_strips(app.host());
    framework::headless::run_pending(app.host());  // the queued closes
  }
  framework::headless::World& world() { return app.world(); }
  // Collects the world's window labels in its iteration order. Tests compare this list with sorted
  // vectors.
  std::vector<std::string> labels() {
    std::vector<std::string> all;
    for (const auto& [label, window] : world().windows) all.push_back(label);
    return all;
  }
  test::HeadlessApp app;
};

// At scale 1.5 the window's position and size still equal the monitor's figures, 2880 by 1620, in
// physical pixels. The mouse pass-through is requested once, as true.
TEST_F(Strips, NewWindowCoversTheWorkAreaWithTheStripSettingsAndIgnoresTheMouse) {
  world().monitors = {monitor(0, 0, 2880, 1620, 1.5)};
  sync();
  ASSERT_EQ(labels(), std::vector<std::string>{"strip0"});
  const auto& window = world().windows.at("strip0");
  EXPECT_EQ(window.position, (framework::PhysicalPosition{0, 0}));
  EXPECT_EQ(window.size, (framework::PhysicalSize{2880, 1620}));
  const auto& s = window.settings;
  EXPECT_EQ(s.entry_document, "index.html");
  EXPECT_TRUE(s.transparent && s.webview_transparent && s.always_on_top && s.skip_taskbar && s.all_workspaces);
  EXPECT_FALSE(s.decorations || s.shadow || s.focused || s.resizable || s.webview_focused);
  EXPECT_EQ(window.pass_through_requests, std::vector<bool>{true});
}

// Growing from one monitor to three builds strip1 and strip2, and strip2 lands on the monitor at x
// = -1280.
TEST_F(Strips, FollowsMonitorsThatGrowShrinkAndReorder) {
  world().monitors = {monitor(0, 0, 1920, 1040)};
  sync();
  world().monitors = {monitor(0, 0, 1920, 1040), monitor(1920, 0, 1280, 984), monitor(-1280, 0, 1280, 1024)};
  sync();
  EXPECT_EQ(labels(), (std::vector<std::string>{"strip0", "strip1", "strip2"}));
  EXPECT_EQ(world().windows.at("strip2").position, (framework::PhysicalPosition{-1280, 0}));

  // Reordered: the windows keep their labels and move to the monitors now at their indexes.
  world().monitors = {monitor(1920, 0, 1280, 984), monitor(0, 0, 1920, 1040), monitor(-1280, 0, 1280, 1024)};
  // strip0 takes the monitor now at index 0, at 1920 with a size of 1280 by 984. strip2's monitor
  // did not change, so strip2 is not moved.
  sync();
  EXPECT_EQ(world().windows.at("strip0").position, (framework::PhysicalPosition{1920, 0}));
  EXPECT_EQ(world().windows.at("strip0").size, (framework::PhysicalSize{1280, 984}));
  EXPECT_EQ(world().windows.at("strip1").position, (framework::PhysicalPosition{0, 0}));
  EXPECT_EQ(world().windows.at("strip2").moves, 0) << "a matching window is left alone";

  // Shrunk to one: the surplus windows close, strip0 follows the remaining monitor.
  world().monitors = {monitor(0, 40, 1920, 1000)};
  sync();
  EXPECT_EQ(labels(), std::vector<std::string>{"strip0"});
  EXPECT_EQ(world().windows.at("strip0").position, (framework::PhysicalPosition{0, 40}));
  EXPECT_EQ(world().windows.at("strip0").size, (framework::PhysicalSize{1920, 1000}));
  for (const auto& event : world().run_events)
    EXPECT_NE(event.kind, framework::RunEvent::Kind::ExitRequested) << "strip0 stays open";
}

// The build of strip1 fails, leaving a gap between strip0 and strip2. Shrinking to one monitor
// later closes from index 1 and stops at that gap, so strip2 survives.
TEST_F(Strips, SweepStopsAtTheFirstGap) {
  world().monitors = {monitor(0, 0, 100, 100), monitor(100, 0, 100, 100), monitor(200, 0, 100, 100)};
  world().failing_builds = {"strip1"};
  sync();
  EXPECT_EQ(labels(), (std::vector<std::string>{"strip0", "strip2"}));
  world().failing_builds.clear();
  world().monitors = {monitor(0, 0, 100, 100)};
  sync();
  EXPECT_EQ(labels(), (std::vector<std::string>{"strip0", "strip2"}));
}

// An empty monitor list closes nothing and moves nothing.
TEST_F(Strips, NoMonitorChangesNothing) {
  world().monitors = {monitor(0, 0, 100, 100), monitor(100, 0, 100, 100)};
  sync();
  world().monitors.clear();
  sync();
  EXPECT_EQ(labels(), (std::vector<std::string>{"strip0", "strip1"}));
  EXPECT_EQ(world().windows.at("strip1").moves, 0);
}

// strip0 is only moved back, because its size still matched. strip1's unreadable size counts as a
// mismatch, so it gets one resize but no move. Windows the user closed are rebuilt by the next
// pass.
TEST_F(Strips, MovedOrClosedWindowsArePutBackAndUnreadableMeasuresCountAsMismatch) {
  world().monitors = {monitor(0, 0, 100, 100), monitor(100, 0, 100, 100)};
  sync();
  world().windows.at("strip0").position = {5, 5};
  world().windows.at("strip1").fail_size = true;
  sync();
  EXPECT_EQ(world().windows.at("strip0").position, (framework::PhysicalPosition{0, 0}));
  EXPECT_EQ(world().windows.at("strip0").resizes, 0);
  EXPECT_EQ(world().windows.at("strip1").moves, 0);
  EXPECT_EQ(world().windows.at("strip1").resizes, 1);

  framework::headless::user_closes(app.host(), "strip0");
  framework::headless::user_closes(app.host(), "strip1");
  EXPECT_TRUE(world().windows.empty());
  sync();
  EXPECT_EQ(labels(), (std::vector<std::string>{"strip0", "strip1"}));
}

// A window still shown with its states intact gets no restore. The hidden strip0 and the stripped
// strip1 each get exactly one restore and no moves.
TEST_F(Strips, WhatTheWindowManagerTookIsAskedForAgainByTheNextPass) {
  world().monitors = {monitor(0, 0, 1920, 1050), monitor(1920, 0, 1920, 1080)};
  sync();
  EXPECT_EQ(world().windows.at("strip0").restores, 0) << "a new window is shown as built";
  sync();
  EXPECT_EQ(world().windows.at("strip0").restores, 0) << "a window shown as built is left alone";

  // "Show desktop" and a window activated after it hid strip0; a client that unmapped strip1 and
  // mapped it again took its states.
  auto& hidden = world().windows.at("strip0");
  hidden.shown = false;
  auto& remapped = world().windows.at("strip1");
  remapped.above = remapped.sticky = remapped.skip_taskbar = false;
  remapped.borderless = false;  // and a window manager drew a border round it
  sync();
  EXPECT_TRUE(world().windows.at("strip0").shown);
  const auto& back = world().windows.at("strip1");
  EXPECT_TRUE(back.above && back.sticky && back.skip_taskbar && back.borderless);
  EXPECT_EQ(world().windows.at("strip0").restores, 1);
  EXPECT_EQ(world().windows.at("strip1").restores, 1);
  EXPECT_EQ(world().windows.at("strip0").moves + world().windows.at("strip1").moves, 0);
}

// While desktop_shown is set, the pass leaves the hidden strip0 alone. A failing restore on strip0
// does not stop strip1 from being fixed, and the next pass without the failure shows strip0.
TEST_F(Strips, WhileTheUserShowsTheDesktopNothingIsAskedAndAFailureIsDropped) {
  world().monitors = {monitor(0, 0, 100, 100), monitor(100, 0, 100, 100)};
  sync();
  world().windows.at("strip0").shown = false;
  world().desktop_shown = true;
  sync();
  EXPECT_FALSE(world().windows.at("strip0").shown) << "the user's show desktop stays";
  world().desktop_shown = false;
  world().windows.at("strip0").fail_restore = true;
  world().windows.at("strip1").above = false;
  sync();
  EXPECT_TRUE(world().windows.at("strip1").above) << "the other windows are still handled";
  world().windows.at("strip0").fail_restore = false;
  sync();
  EXPECT_TRUE(world().windows.at("strip0").shown);
}

// Boxes stored for strip0 before its window closes must be gone once the sync builds strip0 again.
TEST_F(Strips, AWindowMadeAgainStartsWithoutTheTargetsOfTheOneBefore) {
  world().monitors = {monitor(0, 0, 1920, 1080)};
  framework::headless::user_closes(app.host(), "strip1");
  app.hits->replace("strip0", {{100, 1000, 50, 90}});
  app.hits->replace("strip1", {{300, 1000, 50, 90}});
  framework::headless::user_closes(app.host(), "strip0");  // unplugged...
  sync();                                                 // ...and back
  EXPECT_EQ(labels(), std::vector<std::string>{"strip0"});
  EXPECT_FALSE(app.hits->snapshot()->contains("strip0"));

  // A new document in a window that stays (a reload after the web process ended) starts empty too.
  app.hits->replace("strip0", {{100, 1000, 50, 90}});
  // A reload in a window that stays open also clears its boxes.
  framework::headless::load_document(app.host(), "strip0");
  EXPECT_FALSE(app.hits->snapshot()->contains("strip0"));
}

// The loop runs forever on a detached thread with a cloned handle. Draining for up to 300 rounds
// of 50 ms until a window appears shows that its passes are posted to, and run on, the loop
// thread.
TEST_F(Strips, TheSyncLoopPostsTicksThatRunOnTheLoopThread) {
  world().monitors = {monitor(0, 0, 100, 100)};
  std::thread([host = app.host().clone()] { vorn::strip_sync_loop(host); }).detach();
  for (int i = 0; i < 300 && world().windows.empty(); ++i)
    framework::headless::run_pending_for(app.host(), 50);
  EXPECT_EQ(labels(), std::vector<std::string>{"strip0"});
}

}  // namespace
