#include <gtest/gtest.h>

#include "wm_state.hpp"
#include "work_area.hpp"

namespace framework {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(ShownState, OnlyWhatTheSettingsAskedIsTaken) {
  const WantedShown strip{true, true, true, true};
  ShownState granted;
  EXPECT_FALSE(taken_from(strip, granted).any());

  ShownState remapped;
  remapped.above = remapped.sticky = remapped.skip_taskbar = remapped.skip_pager = false;
  const Taken taken = taken_from(strip, remapped);
  EXPECT_TRUE(taken.above && taken.sticky && taken.skip_taskbar && taken.skip_pager);
  EXPECT_FALSE(taken.shown || taken.border);

  ShownState hidden;
  hidden.shown = false;
  hidden.borderless = false;
  EXPECT_TRUE(taken_from(strip, hidden).shown);
  EXPECT_TRUE(taken_from(strip, hidden).border);

  // A plain window asked for none of it: only being shown counts.
  const WantedShown plain{};
  EXPECT_FALSE(taken_from(plain, remapped).any());
  EXPECT_TRUE(taken_from(plain, hidden).shown);
  EXPECT_FALSE(taken_from(plain, hidden).border);
}

TEST(RestorePacing, AWindowManagerThatTakesItAgainIsAskedLessAndLessOften) {
  RestorePacing pacing;
  const auto start = RestorePacing::Clock::now();
  std::vector<int> asked_at;  // seconds after the start, one check a second
  for (int second = 0; second <= 200; ++second)
    if (pacing.ask_now(start + seconds(second))) asked_at.push_back(second);
  EXPECT_EQ(asked_at, (std::vector<int>{0, 1, 3, 7, 15, 31, 63, 127, 191}));
}

TEST(RestorePacing, AfterAMinuteWithoutAnAskTheWaitsStartAgain) {
  RestorePacing pacing;
  const auto start = RestorePacing::Clock::now();
  EXPECT_TRUE(pacing.ask_now(start));
  EXPECT_FALSE(pacing.ask_now(start + milliseconds(900)));
  EXPECT_TRUE(pacing.ask_now(start + seconds(1)));
  EXPECT_FALSE(pacing.ask_now(start + seconds(2)));
  // Taken again two minutes later: asked at once, and again a second after.
  EXPECT_TRUE(pacing.ask_now(start + seconds(121)));
  EXPECT_FALSE(pacing.ask_now(start + milliseconds(121500)));
  EXPECT_TRUE(pacing.ask_now(start + seconds(122)));
}

TEST(RestorePacing, AnAskThatHeldEndsTheRun) {
  RestorePacing pacing;
  const auto start = RestorePacing::Clock::now();
  EXPECT_TRUE(pacing.ask_now(start));
  EXPECT_TRUE(pacing.ask_now(start + seconds(1)));  // taken again at once: the waits grow
  // Whole for two seconds: the next take is asked for at once, with the first wait after it.
  pacing.settled(start + seconds(2));
  pacing.settled(start + milliseconds(3000));
  pacing.settled(start + milliseconds(3999));  // the third check, a moment early
  EXPECT_TRUE(pacing.ask_now(start + seconds(5)));
  EXPECT_FALSE(pacing.ask_now(start + milliseconds(5500)));
  EXPECT_TRUE(pacing.ask_now(start + milliseconds(5999)));  // the next check, a moment early
  // Whole for a moment between takes is no end: the waits go on growing.
  pacing.settled(start + seconds(7));
  EXPECT_FALSE(pacing.ask_now(start + milliseconds(7500)));
  pacing.settled(start + seconds(8));
  EXPECT_TRUE(pacing.ask_now(start + seconds(8)));
  EXPECT_FALSE(pacing.ask_now(start + seconds(11)));
}

StrutWindow strut_window(unsigned long id, bool viewable, long bottom) {
  StrutWindow window;
  window.id = id;
  window.viewable = viewable;
  window.has_strut = bottom > 0;
  window.strut = {0, 0, 0, bottom, 0, 0, 0, 0, 0, 0, 0, 1919};
  return window;
}

TEST(StrutsThatCount, BarsOfNobodysClientsAmongTheRootsChildrenAndInTheirFrames) {
  // awesome's wibar: a child of the root with a strut of its own.
  std::vector<TopLevel> tops(1);
  tops[0].window = strut_window(1, true, 21);
  EXPECT_EQ(struts_that_count({}, tops).size(), 1u);

  // i3's bar: the client inside i3's frame holds it; an unmapped frame or bar counts for nothing.
  tops.assign(3, {});
  tops[0].window = strut_window(2, true, 0);
  tops[0].children = {strut_window(3, true, 20)};
  tops[1].window = strut_window(4, false, 0);
  tops[1].children = {strut_window(5, true, 30)};
  tops[2].window = strut_window(6, true, 0);
  tops[2].children = {strut_window(7, false, 40)};
  const std::vector<Strut> i3 = struts_that_count({}, tops);
  ASSERT_EQ(i3.size(), 1u);
  EXPECT_EQ(i3[0][3], 20);

  // A window manager's listed client (mapped or not, as before) counts once, framed or not.
  tops.assign(1, {});
  tops[0].window = strut_window(8, true, 30);
  EXPECT_EQ(struts_that_count({strut_window(8, true, 30), strut_window(9, false, 10)}, tops).size(), 2u);
}

}  // namespace
}  // namespace framework
