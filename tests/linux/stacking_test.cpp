// The picture on the desktop lies directly above the desktop windows of a
// file manager or desktop environment (framed or not) and below every other
// window, follows the desktop program as it starts and goes, and goes to
// the bottom where there is none. The root's properties, which such a
// program owns, are left alone while it covers the root.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>

#include "tests/linux/session.h"
#include "tests/linux/x_fixture.h"

// Xlib last: its macros clash with Qt's and the program's names.
#include <X11/Xlib.h>

namespace deskloop::linux_tests {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

bool Green(QRgb p) { return qGreen(p) > 180 && qRed(p) < 128 && qBlue(p) < 80; }

// Where window lies in the root's stacking order, bottom first; -1: not there.
int Place(_XDisplay* d, unsigned long window) {
  const auto order = TopLevels(d);
  const auto at = std::find(order.begin(), order.end(), window);
  return at == order.end() ? -1 : static_cast<int>(at - order.begin());
}

bool DirectlyAbove(_XDisplay* d, unsigned long window, unsigned long below) {
  const int w = Place(d, window);
  return w >= 0 && (below ? w == Place(d, below) + 1 : w == 0);
}

// The desktop program: a client of its own.
struct DesktopProgram {
  _XDisplay* d = XOpenDisplay(nullptr);
  unsigned long window = 0;
  ~DesktopProgram() { XCloseDisplay(d); }
  void Start(bool framed) { window = MakeDesktopWindow(d, 0x00FF0000, framed); }  // blue
  void Quit() {
    DestroyWindow(d, window);
    window = 0;
  }
};

class LinuxStacking : public testing::TestWithParam<bool> {};

TEST_P(LinuxStacking, PictureLiesDirectlyAboveTheDesktopWindowAndShows) {
  DesktopProgram desktop;
  unsigned long wallpaper = 0;
  QImage before;
  Session s([&](Session& s) {
    ClearWorkArea(s.Context().display);
    wallpaper = SetRootPixmap(s.Context().display, true, true);
    desktop.Start(GetParam());
    before = s.Screenshot();
  });
  auto* d = s.Context().display;
  ASSERT_TRUE(s.PlayOnTheDesktop(Green640Clip()));
  ASSERT_TRUE(s.WaitFor([&] { return DirectlyAbove(d, s.PlayerWindow(), desktop.window); },
                        seconds(5)));
  // The desktop program's window covered the main window: the picture is
  // what shows where the main window is not.
  QImage shot;
  EXPECT_TRUE(s.WaitFor([&] { return Green((shot = s.Screenshot()).pixel(1000, 700)); },
                        seconds(5)))
      << std::hex << shot.pixel(1000, 700);
  EXPECT_EQ(RootPixmapProperty(d, "_XROOTPMAP_ID"), wallpaper)
      << "the desktop program's properties stay while its window covers the root";
  EXPECT_EQ(RootPixmapProperty(d, "ESETROOT_PMAP_ID"), wallpaper);

  s.Close();
  EXPECT_EQ(RootPixmapProperty(d, "_XROOTPMAP_ID"), wallpaper);
  EXPECT_EQ(RootPixmapProperty(d, "ESETROOT_PMAP_ID"), wallpaper);
  EXPECT_TRUE(s.WaitFor([&] { return s.Screenshot() == before; }, seconds(2)));
  desktop.Quit();
}

INSTANTIATE_TEST_SUITE_P(DesktopWindows, LinuxStacking, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Framed" : "Bare");
                         });

TEST(LinuxStacking, FollowsTheDesktopProgramAsItStartsIsCoveredAndQuits) {
  DesktopProgram desktop;
  Session s([&](Session& s) {
    ClearWorkArea(s.Context().display);
    SetRootPixmap(s.Context().display, true, true);
  });
  auto* d = s.Context().display;
  ASSERT_TRUE(s.PlayOnTheDesktop(Green640Clip()));
  EXPECT_TRUE(DirectlyAbove(d, s.PlayerWindow(), 0)) << "no desktop window: at the bottom";

  desktop.Start(true);
  EXPECT_TRUE(s.WaitFor([&] { return DirectlyAbove(d, s.PlayerWindow(), desktop.window); },
                        seconds(5)))
      << "the desktop program started";

  // Another window put between the desktop window and the picture (as a
  // window manager restacking its windows may): the picture goes back under it.
  const unsigned long other = MakeWindow(desktop.d, Root(desktop.d), "Other", "other", true);
  XWindowChanges under{};
  under.sibling = static_cast<Window>(desktop.window);
  under.stack_mode = Above;
  XConfigureWindow(desktop.d, other, CWSibling | CWStackMode, &under);
  Sync(desktop.d);
  EXPECT_TRUE(s.WaitFor(
      [&] {
        return DirectlyAbove(d, s.PlayerWindow(), desktop.window) &&
               Place(d, other) > Place(d, s.PlayerWindow());
      },
      seconds(5)));

  // Restarted: the old window goes, a new one comes.
  desktop.Quit();
  EXPECT_TRUE(s.WaitFor([&] { return DirectlyAbove(d, s.PlayerWindow(), 0); }, seconds(5)))
      << "the desktop program quit";
  desktop.Start(false);
  EXPECT_TRUE(s.WaitFor([&] { return DirectlyAbove(d, s.PlayerWindow(), desktop.window); },
                        seconds(5)))
      << "the desktop program started again";
  DestroyWindow(desktop.d, other);
  s.Close();
}

}  // namespace
}  // namespace deskloop::linux_tests
