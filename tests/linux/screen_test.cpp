// The picture on the desktop covers the primary monitor's work area, not
// the whole screen of several monitors, and follows the screen's size and
// the work area as they change while it plays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/linux/screen_layout.h"
#include "tests/linux/session.h"
#include "tests/linux/x_fixture.h"

// Xlib last: its macros clash with Qt's and the program's names.
#include <X11/Xlib.h>

namespace deskloop::linux_tests {
namespace {

using std::chrono::seconds;

std::string Text(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

Rect WorkArea(Session& s) {
  Rect area;
  s.Plat().desktop.GetWorkArea(&area);
  return area;
}

// The picture's rectangle covers area with the picture's shape (640x480):
// as tall or as wide as it, centred on it.
bool Covers(Session& s, const Rect& area) {
  const auto at = s.Context().playerRectangles.find(s.PlayerWindow());
  if (at == s.Context().playerRectangles.end()) return false;
  const Rect& r = at->second;
  const int w = area.right - area.left, h = area.bottom - area.top;
  const bool fits = (r.bottom - r.top == h && r.right - r.left >= w) ||
                    (r.right - r.left == w && r.bottom - r.top >= h);
  return fits && std::abs((r.left + r.right) - (area.left + area.right)) <= 2 &&
         std::abs((r.top + r.bottom) - (area.top + area.bottom)) <= 2;
}

// Two monitors side by side on the one screen, the left one primary.
std::vector<MonitorSpec> TwoMonitors() {
  return {{"deskloop-left", 0, 0, 640, 1024, true}, {"deskloop-right", 640, 0, 640, 1024}};
}

TEST(LinuxScreen, OnTwoMonitorsThePictureCoversThePrimaryOnesWorkArea) {
  SetMonitors monitors(TwoMonitors());
  ASSERT_TRUE(monitors.Ok()) << "xrandr --setmonitor failed";
  Session s([](Session& s) { SetWorkArea(s.Context().display, 0, 0, 1280, 1000); });
  EXPECT_EQ(WorkArea(s), (Rect{0, 0, 640, 1000})) << "the primary monitor within _NET_WORKAREA";
  ASSERT_TRUE(s.PlayOnTheDesktop(Green640Clip()));
  EXPECT_TRUE(Covers(s, {0, 0, 640, 1000}));
  s.Close();
  ClearWorkArea(s.Context().display);
}

TEST(LinuxScreen, ThePictureFollowsTheScreensSizeAndTheWorkArea) {
  Session s([](Session& s) { ClearWorkArea(s.Context().display); });
  ASSERT_TRUE(s.PlayOnTheDesktop(Green640Clip()));
  ASSERT_TRUE(Covers(s, {0, 0, 1280, 1024}));

  ASSERT_TRUE(SetScreenSize(800, 600));
  EXPECT_EQ(WorkArea(s), (Rect{0, 0, 800, 600})) << "the root's size as it is now";
  EXPECT_TRUE(s.WaitFor([&] { return Covers(s, {0, 0, 800, 600}); }, seconds(5)))
      << "the picture kept the old screen's size";
  ASSERT_TRUE(SetScreenSize(1280, 1024));
  EXPECT_TRUE(s.WaitFor([&] { return Covers(s, {0, 0, 1280, 1024}); }, seconds(5)))
      << "a band of the backdrop stays where the screen grew";

  // A panel starting at the bottom sets the work area.
  SetWorkArea(s.Context().display, 0, 0, 1280, 984);
  EXPECT_TRUE(s.WaitFor([&] { return Covers(s, {0, 0, 1280, 984}); }, seconds(5)))
      << Text(s.Context().playerRectangles[s.PlayerWindow()]) << " in " << Text(WorkArea(s));
  s.Close();
  ClearWorkArea(s.Context().display);
}

}  // namespace
}  // namespace deskloop::linux_tests
