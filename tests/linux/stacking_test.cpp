// The picture on the desktop lies directly above the desktop windows of a
// file manager or desktop environment (framed or not) and below every other
// window, follows the desktop program as it starts and goes, and goes to
// the bottom where there is none. The root's properties, which such a
// program owns, are left alone while it covers the root.
#include <gtest/gtest.h>

#include <QImage>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "tests/linux/session.h"
#include "tests/linux/x_fixture.h"

// Xlib last: its macros clash with Qt's and the program's names.
#include <X11/Xlib.h>
#include <X11/Xatom.h>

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

// A log-in with panels starting: another window maps, and the desktop
// program's window maps while the program is still answering the first
// event, so that its map arrives during the program's round trips. Each
// time the picture ends directly above the desktop window.
TEST(LinuxStacking, ADesktopWindowMappedWhileAnotherEventIsHandledIsFollowed) {
  Session s([&](Session& s) {
    ClearWorkArea(s.Context().display);
    SetRootPixmap(s.Context().display, true, true);
  });
  auto* d = s.Context().display;
  ASSERT_TRUE(s.PlayOnTheDesktop(Green640Clip()));
  _XDisplay* other = XOpenDisplay(nullptr);
  const int screen = DefaultScreen(other);
  const Atom type = XInternAtom(other, "_NET_WM_WINDOW_TYPE", False);
  const Atom desktopType = XInternAtom(other, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
  // Panels and applets already up, each framed: the program's pass over
  // the top-levels takes a few round trips, during which the map arrives.
  std::vector<Window> panels;
  for (int i = 0; i < 100; ++i) {
    panels.push_back(XCreateSimpleWindow(other, Root(other), i, 0, 1, 1, 0, 0, 0));
    XMapWindow(other, XCreateSimpleWindow(other, panels.back(), 0, 0, 1, 1, 0, 0, 0));
    XMapWindow(other, panels.back());
  }
  XSync(other, False);
  int missed = 0;
  for (int run = 0; run < 30; ++run) {
    const Window small = XCreateSimpleWindow(other, Root(other), 0, 0, 1, 1, 0, 0, 0);
    const Window desktop = XCreateSimpleWindow(
        other, Root(other), 0, 0, static_cast<unsigned>(DisplayWidth(other, screen)),
        static_cast<unsigned>(DisplayHeight(other, screen)), 0, 0, 0);
    XChangeProperty(other, desktop, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&desktopType), 1);
    XSync(other, False);
    std::atomic<bool> mapped{false};
    std::thread starter([&] {
      XMapWindow(other, small);
      XFlush(other);
      std::this_thread::sleep_for(std::chrono::microseconds(50 + 100 * run));
      XMapWindow(other, desktop);
      XSync(other, False);
      mapped = true;
    });
    const bool followed = s.WaitFor(
        [&] { return mapped && DirectlyAbove(d, s.PlayerWindow(), desktop); }, milliseconds(1500));
    starter.join();
    missed += !followed;
    XDestroyWindow(other, desktop);
    XDestroyWindow(other, small);
    XSync(other, False);
    ASSERT_TRUE(s.WaitFor([&] { return DirectlyAbove(d, s.PlayerWindow(), 0); }, seconds(5)));
  }
  for (Window w : panels) XDestroyWindow(other, w);
  EXPECT_EQ(missed, 0) << "runs of 30 where the desktop window stayed above the picture";
  XCloseDisplay(other);
  s.Close();
}

// Another client that keeps a window of its own directly above the desktop
// window (a second instance, a desktop widget) and answers each move with
// one of its own: the program gives way after a few rounds instead of
// looping with it through the X server.
TEST(LinuxStacking, AnotherClientKeepingItsWindowLowIsNotFoughtOver) {
  DesktopProgram desktop;
  Session s([&](Session& s) {
    ClearWorkArea(s.Context().display);
    SetRootPixmap(s.Context().display, true, true);
    desktop.Start(false);
  });
  auto* d = s.Context().display;
  ASSERT_TRUE(s.PlayOnTheDesktop(Green640Clip()));
  ASSERT_TRUE(s.WaitFor([&] { return DirectlyAbove(d, s.PlayerWindow(), desktop.window); },
                        seconds(5)));
  const unsigned long player = s.PlayerWindow();
  std::atomic<int> playerMoves{0};
  std::atomic<bool> done{false};
  std::thread rival([&] {
    _XDisplay* r = XOpenDisplay(nullptr);
    const Window own = XCreateSimpleWindow(r, Root(r), 0, 0, 50, 50, 0, 0, 0);
    XSelectInput(r, Root(r), SubstructureNotifyMask);
    XMapWindow(r, own);
    const auto keepLow = [&] {
      if (DirectlyAbove(r, own, desktop.window)) return;
      XWindowChanges low{};
      low.sibling = static_cast<Window>(desktop.window);
      low.stack_mode = Above;
      XConfigureWindow(r, own, CWSibling | CWStackMode, &low);
      XFlush(r);
    };
    keepLow();
    const auto end = std::chrono::steady_clock::now() + seconds(3);
    while (std::chrono::steady_clock::now() < end) {
      while (XPending(r)) {
        XEvent e;
        XNextEvent(r, &e);
        if (e.type == ConfigureNotify && e.xconfigure.window == player) ++playerMoves;
      }
      keepLow();
      pollfd p{ConnectionNumber(r), POLLIN, 0};
      poll(&p, 1, 5);
    }
    XDestroyWindow(r, own);
    XCloseDisplay(r);
    done = true;
  });
  s.WaitFor([&] { return done.load(); }, seconds(10));
  rival.join();
  EXPECT_LE(playerMoves.load(), 20) << "the program and the other client restacked in a loop";
  // Once the other window has gone, the picture lies above the desktop again.
  EXPECT_TRUE(s.WaitFor([&] { return DirectlyAbove(d, s.PlayerWindow(), desktop.window); },
                        seconds(5)));
  s.Close();
  desktop.Quit();
}

}  // namespace
}  // namespace deskloop::linux_tests
