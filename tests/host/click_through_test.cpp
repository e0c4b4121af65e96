/*
 * Tests the pass that decides, window by window, whether a window takes the mouse or lets clicks
 * through to what lies beneath it. A fixture builds a headless app with two windows, sets the
 * cursor and hit boxes, runs vorn::click_through_pass with a LastApplied map kept across passes,
 * then drains the event loop so each window's pass_through_requests records what was asked: false
 * means take the mouse, true means ignore it. The map remembers the last state sent for each
 * window, so a pass only asks again when that state changes. Later tests run the pass from its own
 * thread and from the long-running loop.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "click_through.hpp"
#include "support.hpp"

namespace {

class ClickThrough : public ::testing::Test {
 protected:
  void SetUp() override {
    // strip0 sits at physical (1000, 200) with scale 1.5, so a cursor maps to logical ((x - 1000)
    // / 1.5, (y - 200) / 1.5); strip1 at the origin with scale 1 makes physical and logical
    // coordinates equal.
    app.add_window("strip0", {1000, 200}, 1.5);
    app.add_window("strip1", {0, 0}, 1.0);
  }
  void cursor(double x, double y) { app.world().cursor = framework::CursorPosition{x, y}; }
  void boxes(const std::string& label, std::vector<vorn::HitBox> list) {
    ASSERT_TRUE(app.hits->replace(label, std::move(list)));
  }
  std::vector<bool> requests(const std::string& label) {
    return app.world().windows.at(label).pass_through_requests;
  }
  void pass() {
    // The pass queues the switch on the host; run_pending executes it so the request shows up in
    // pass_through_requests.
    vorn::click_through_pass(app.host(), last_applied);
    framework::headless::run_pending(app.host());
  }
  test::HeadlessApp app;
  vorn::LastApplied last_applied;
};

TEST_F(ClickThrough, ScaledWindowTakesTheMouseExactlyOverItsBoxIncludingTheEdges) {
  // A box is centred on (x, y) with full width w and height h, so this one covers logical 90..110
  // by 45..55; e.g. (1150, 283) maps to y = (283 - 200) / 1.5 ≈ 55.3, outside.
  boxes("strip0", {{100, 50, 20, 10}});  // logical; physical columns 1135..1165, rows 267..282
  const struct {
    double x, y;
    bool hit;
  } cursor_cases[] = {
      {1135, 275, true}, {1165, 275, true}, {1150, 267.5, true}, {1150, 282.5, true},
      {1134.9, 275, false}, {1165.1, 275, false}, {1150, 283, false},
  };
  for (const auto& c : cursor_cases) {
    cursor(c.x, c.y);
    // Clearing makes every case a change from nothing applied, so each case records its own
    // verdict instead of being skipped as a repeat of the one before.
    last_applied.clear();
    vorn::click_through_pass(app.host(), last_applied);
    // The verdict is read from last_applied alone, without draining the event loop; an entry of
    // false means the pass chose to let the window take the mouse.
    const bool received = last_applied.count("strip0") != 0 && !last_applied.at("strip0");
    EXPECT_EQ(received, c.hit) << c.x << "," << c.y;
  }
}

TEST_F(ClickThrough, SwitchesOnlyOnChangesAndBackWhenTheCursorLeaves) {
  boxes("strip1", {{10, 10, 4, 4}, {50, 50, 10, 10}});
  cursor(50, 50);
  pass();
  // The second pass finds the same state in last_applied and asks nothing more.
  pass();
  EXPECT_EQ(requests("strip1"), std::vector<bool>{false}) << "one request per change";
  // strip0 has no boxes and never took the mouse, so the pass leaves it with no entry and no
  // request.
  EXPECT_TRUE(requests("strip0").empty()) << "no boxes, no entry, no switch";
  cursor(500, 500);
  pass();
  pass();
  EXPECT_EQ(requests("strip1"), (std::vector<bool>{false, true}));
}

TEST_F(ClickThrough, AnEmptiedListOrAFailedQuerySwitchesBackToIgnoring) {
  boxes("strip1", {{10, 10, 4, 4}});
  cursor(10, 10);
  pass();
  boxes("strip1", {});
  pass();
  EXPECT_EQ(requests("strip1"), (std::vector<bool>{false, true}));

  boxes("strip1", {{10, 10, 4, 4}});
  pass();
  app.world().cursor.reset();
  pass();
  cursor(10, 10);
  pass();
  app.world().windows.at("strip1").fail_position = true;
  pass();
  // An emptied list, a lost cursor position and a failed window position query each send the
  // window back to ignoring; each recovery in between takes the mouse again, giving six
  // alternating requests.
  EXPECT_EQ(requests("strip1"), (std::vector<bool>{false, true, false, true, false, true}));
}

TEST_F(ClickThrough, AFailedScaleQueryFallsBackToOne) {
  boxes("strip0", {{10, 10, 2, 2}});
  app.world().windows.at("strip0").fail_scale = true;
  // With the scale taken as 1, (1010, 210) maps to logical (10, 10), the box centre; at 1.5 it
  // would map to about (6.7, 6.7), outside the box's 9..11 span, so the single false request shows
  // the fallback.
  cursor(1010, 210);
  pass();
  EXPECT_EQ(requests("strip0"), std::vector<bool>{false});
}

TEST_F(ClickThrough, ARecreatedWindowKeepsIgnoringUntilTheCursorHasLeftOnce) {
  boxes("strip1", {{10, 10, 4, 4}});
  cursor(10, 10);
  pass();
  ASSERT_EQ(last_applied.at("strip1"), false);
  // The window is closed and built again: it starts ignoring, while last_applied says receiving.
  framework::headless::user_closes(app.host(), "strip1");
  // The new window begins ignoring, yet last_applied still holds false for the label, so the next
  // pass sees no change while the cursor stays inside.
  app.add_window("strip1");
  pass();
  EXPECT_TRUE(requests("strip1").empty()) << "judged by the old boxes; no switch while inside";
  cursor(100, 100);
  pass();
  cursor(10, 10);
  // Leaving records true, which matches the new window, and coming back records false, so the
  // window and last_applied end up in step.
  pass();
  EXPECT_EQ(requests("strip1"), (std::vector<bool>{true, false}));
}

TEST_F(ClickThrough, ABrokenLockMeansAnEmptySnapshot) {
  boxes("strip1", {{10, 10, 4, 4}});
  cursor(10, 10);
  pass();
  // A throwing callback under with_map breaks the hit store; later snapshots are empty, so the
  // next pass treats strip1 as having no boxes.
  EXPECT_THROW(app.hits->with_map([](vorn::HitMap&) { throw std::runtime_error("x"); }), std::runtime_error);
  pass();
  EXPECT_EQ(requests("strip1"), (std::vector<bool>{false, true}));
}

TEST_F(ClickThrough, WithNoBoxesAndNoWindowTakingTheMouseAPassAsksTheEventLoopNothing) {
  cursor(10, 10);
  boxes("strip1", {});
  // The pass runs on a second thread while this thread drains the event loop for 200 units, so any
  // query the pass posts and waits on is answered; the total of tasks run tells whether the pass
  // touched the event loop at all.
  const auto idle_pass = [this] {
    auto done = std::async(std::launch::async, [this] { vorn::click_through_pass(app.host(), last_applied); });
    std::size_t ran = framework::headless::run_pending_for(app.host(), 200);
    done.get();
    return ran + framework::headless::run_pending(app.host());
  };
  EXPECT_EQ(idle_pass(), 0u);

  boxes("strip1", {{10, 10, 4, 4}});
  pass();
  boxes("strip1", {});
  // strip1 is still recorded as taking the mouse, so this pass must post work to switch it back;
  // the idle pass after it posts nothing again.
  EXPECT_GT(idle_pass(), 0u) << "a window still taking the mouse is switched back";
  EXPECT_EQ(requests("strip1"), (std::vector<bool>{false, true}));
  EXPECT_EQ(idle_pass(), 0u);
}

TEST(ClickThroughWithoutHits, TouchesNoWindow) {
  test::HeadlessApp app(/*with_hits=*/false);
  app.add_window("strip0");
  app.world().cursor = framework::CursorPosition{0, 0};
  vorn::LastApplied last_applied;
  vorn::click_through_pass(app.host(), last_applied);
  // Without a hit store the pass records nothing, even with a window and a cursor.
  EXPECT_TRUE(last_applied.empty());
}

TEST(ClickThroughThread, QueriesFromItsOwnThreadWaitForTheEventLoop) {
  test::HeadlessApp app;
  app.add_window("strip0");
  app.world().cursor = framework::CursorPosition{5, 5};
  ASSERT_TRUE(app.hits->replace("strip0", {{5, 5, 2, 2}}));
  // click_through_loop never returns, so it runs detached on a cloned host handle; the main thread
  // drains the event loop in slices of 50, up to 300 times, until the loop's request arrives.
  std::thread([host = app.host().clone()] { vorn::click_through_loop(host); }).detach();
  auto& requests = app.world().windows.at("strip0").pass_through_requests;
  for (int i = 0; i < 300 && requests.empty(); ++i) framework::headless::run_pending_for(app.host(), 50);
  EXPECT_EQ(requests, std::vector<bool>{false});
}

TEST(ClickThroughThread, AnEmptyDeskWaitsForTheFirstBoxes) {
  test::HeadlessApp app;
  app.add_window("strip0");
  app.world().cursor = framework::CursorPosition{5, 5};
  std::thread([host = app.host().clone()] { vorn::click_through_loop(host); }).detach();
  auto& requests = app.world().windows.at("strip0").pass_through_requests;
  // With no boxes anywhere the loop waits, so a whole drain yields no request; replacing the boxes
  // must wake it.
  framework::headless::run_pending_for(app.host(), 300);
  EXPECT_TRUE(requests.empty());
  ASSERT_TRUE(app.hits->replace("strip0", {{5, 5, 2, 2}}));
  for (int i = 0; i < 300 && requests.empty(); ++i) framework::headless::run_pending_for(app.host(), 50);
  EXPECT_EQ(requests, std::vector<bool>{false}) << "boxes wake the waiting thread";
}

}  // namespace
