/*
 * Checks trim_by_strut, which shrinks a monitor's rectangle by the bands a bar reserves along the
 * screen's edges. Each case gives a monitor, the bar's strut and the rectangle that should be
 * left.
 */
#include <gtest/gtest.h>

#include "work_area.hpp"

namespace framework {
namespace {

// One table row. In strut, as the cases use it, index 3 is the bottom band's depth and indices 10
// and 11 are the x range that band covers. The other indices hold the left, right and top bands in
// the same way.
struct StrutCase {
  const char* name;
  PixelRect monitor;
  long strut[12];
  PixelRect expected;
};

// Two 1920x1080 monitors side by side make a 3840x1080 screen, unless a case says otherwise.
const StrutCase kCases[] = {
    {"bottom bar on the left monitor trims it", {0, 0, 1920, 1080}, {0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0, 1919}, {0, 0, 1920, 1050}},
    {"bottom bar on the left monitor spares the right one", {1920, 0, 1920, 1080}, {0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0, 1919}, {1920, 0, 1920, 1080}},
    {"bar on the right monitor", {1920, 0, 1920, 1080}, {0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 1920, 3839}, {1920, 0, 1920, 1050}},
    {"left bar", {0, 0, 1920, 1080}, {48, 0, 0, 0, 0, 1079, 0, 0, 0, 0, 0, 0}, {48, 0, 1872, 1080}},
    {"right bar on the right monitor", {1920, 0, 1920, 1080}, {0, 64, 0, 0, 0, 0, 0, 1079, 0, 0, 0, 0}, {1920, 0, 1856, 1080}},
    {"top bar", {0, 0, 1920, 1080}, {0, 0, 24, 0, 0, 0, 0, 0, 0, 1919, 0, 0}, {0, 24, 1920, 1056}},
    // A shorter right monitor: its bottom bar is measured from the screen's bottom edge.
    {"bar on a shorter monitor", {1920, 0, 1366, 768}, {0, 0, 0, 342, 0, 0, 0, 0, 0, 0, 1920, 3285}, {1920, 0, 1366, 738}},
    {"no strut", {0, 0, 1920, 1080}, {}, {0, 0, 1920, 1080}},
    {"a band swallowing the monitor is ignored", {0, 0, 1920, 1080}, {0, 0, 0, 2000, 0, 0, 0, 0, 0, 0, 0, 3839}, {0, 0, 1920, 1080}},
};

TEST(StrutWorkArea, TrimsTheMonitorsThatABarTouches) {
  for (const StrutCase& c : kCases) {
    // The screen size is passed so that bands can be measured from the screen's edges rather than
    // the monitor's. A 342 bottom band on a 1080-high screen starts at y 738, so the 768-high
    // monitor keeps 738 rows.
    const PixelRect got = trim_by_strut(c.monitor, c.strut, 3840, 1080);
    EXPECT_EQ(got.x, c.expected.x) << c.name;
    EXPECT_EQ(got.y, c.expected.y) << c.name;
    EXPECT_EQ(got.width, c.expected.width) << c.name;
    EXPECT_EQ(got.height, c.expected.height) << c.name;
  }
}

}  // namespace
}  // namespace framework
