// The picture on a Wayland session without the layer shell, on the tests'
// Xvfb told to be one (XDG_SESSION_TYPE=wayland, and a window manager's
// _NET_SUPPORTED listing desktop windows): a desktop-type window of the
// program's own over the primary monitor, with the player's window inside,
// the backdrop where the video does not reach; it follows the primary
// monitor and leaves with the picture. What a real compositor shows is
// tests/linux/gnome.sh's.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/x11/x11_util.h"
#include "tests/linux/screen_layout.h"
#include "tests/linux/session.h"
#include "tests/linux/x_fixture.h"

// Xlib last: its macros clash with Qt's and the program's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace deskloop::linux_tests {
namespace {

using std::chrono::seconds;
namespace x11 = linux_platform::x11;

// The session type for the span of a test; _NET_SUPPORTED as a desktop's
// window manager sets it, removed afterwards.
class WaylandSessionSaid {
 public:
  WaylandSessionSaid() { setenv("XDG_SESSION_TYPE", "wayland", 1); }
  ~WaylandSessionSaid() { unsetenv("XDG_SESSION_TYPE"); }
};
void SaySupported(Display* d, bool desktop) {
  const Atom root = DefaultRootWindow(d);
  if (!desktop) {
    XDeleteProperty(d, root, XInternAtom(d, "_NET_SUPPORTED", False));
  } else {
    const Atom names[] = {XInternAtom(d, "_NET_WM_STATE", False),
                          XInternAtom(d, "_NET_WM_WINDOW_TYPE", False),
                          XInternAtom(d, "_NET_WM_WINDOW_TYPE_DESKTOP", False)};
    XChangeProperty(d, root, XInternAtom(d, "_NET_SUPPORTED", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(names), 3);
  }
  XSync(d, False);
}

struct Placed {
  unsigned long window = 0;
  int x = 0, y = 0, w = 0, h = 0;
  bool viewable = false;
};
// The program's desktop window, as X has it.
std::optional<Placed> DesktopWindow(Session& s) {
  Display* d = s.Context().display;
  for (unsigned long w : x11::Children(d, DefaultRootWindow(d))) {
    XClassHint hint{};
    if (!XGetClassHint(d, w, &hint)) continue;
    const bool ours = hint.res_class && std::string(hint.res_class) == "DeskloopDesktop";
    XFree(hint.res_name);
    XFree(hint.res_class);
    if (!ours) continue;
    XWindowAttributes a{};
    XGetWindowAttributes(d, w, &a);
    return Placed{w, a.x, a.y, a.width, a.height, a.map_state == IsViewable};
  }
  return std::nullopt;
}
bool PlacedAt(Session& s, int x, int y, int w, int h) {
  const auto p = DesktopWindow(s);
  return p && p->viewable && p->x == x && p->y == y && p->w == w && p->h == h;
}

TEST(LinuxDesktopWindow, ThePictureIsInADesktopWindowOverThePrimaryMonitor) {
  WaylandSessionSaid wayland;
  SetMonitors monitors(
      {{"deskloop-left", 0, 0, 640, 1024, true}, {"deskloop-right", 640, 0, 640, 1024}});
  ASSERT_TRUE(monitors.Ok()) << "xrandr --setmonitor failed";
  Session s([](Session& s) {
    SaySupported(s.Context().display, true);
    // A panel at the bottom: the video stops above it, the backdrop below.
    SetWorkArea(s.Context().display, 0, 0, 1280, 984);
  });
  ASSERT_TRUE(s.PlayOnTheDesktop(Green640Clip()));
  Display* d = s.Context().display;
  ASSERT_TRUE(s.WaitFor([&] { return PlacedAt(s, 0, 0, 640, 1024); }, seconds(5)))
      << "no desktop window over the primary monitor";
  const Placed desktop = *DesktopWindow(s);
  // Its type given before the first map, no focus, the player inside.
  const auto type = x11::LongProperty(d, desktop.window, "_NET_WM_WINDOW_TYPE", XA_ATOM);
  ASSERT_TRUE(type && type->size() == 1);
  EXPECT_EQ((*type)[0], XInternAtom(d, "_NET_WM_WINDOW_TYPE_DESKTOP", False));
  XWMHints* hints = XGetWMHints(d, desktop.window);
  ASSERT_NE(hints, nullptr);
  EXPECT_TRUE((hints->flags & InputHint) && !hints->input) << "the desktop window takes focus";
  XFree(hints);
  const unsigned long player = s.PlayerWindow();
  EXPECT_EQ(x11::ParentOf(d, player), desktop.window);
  EXPECT_EQ(s.Plat().windows.GetParent(player), 0u) << "to the program it is on the desktop";
  EXPECT_FALSE(s.Plat().windows.IsWindowVisible(player)) << "the picture hidden on the desktop";
  // The backdrop below the work area, the video above it.
  const std::uint32_t backdrop = s.Plat().desktop.GetSysColor(kColorBackground);
  const QImage shot = s.Screenshot();
  const QRgb below = shot.pixel(320, 1010);
  EXPECT_EQ((qRed(below) << 0) | (qGreen(below) << 8) | (qBlue(below) << 16),
            static_cast<int>(backdrop))
      << std::hex << below << " where the video does not reach";
  QRgb video = 0;
  EXPECT_TRUE(s.WaitFor(
      [&] {
        video = s.Screenshot().pixel(320, 500);
        return qGreen(video) > 200 && qRed(video) < 120 && qBlue(video) < 60;
      },
      seconds(3)))
      << std::hex << video << " where the green clip plays";

  // The primary monitor moves to the right one: the window follows.
  SetMonitors moved(
      {{"deskloop-left2", 0, 0, 640, 1024}, {"deskloop-right2", 640, 0, 640, 1024, true}});
  ASSERT_TRUE(moved.Ok());
  EXPECT_TRUE(s.WaitFor([&] { return PlacedAt(s, 640, 0, 640, 1024); }, seconds(5)))
      << "the desktop window stayed on the monitor that is no longer primary";

  // The box off: the window leaves with the picture, the player is back.
  s.ClickCheckBox();
  EXPECT_TRUE(s.WaitFor([&] { return DesktopWindow(s) && !DesktopWindow(s)->viewable; },
                        seconds(5)))
      << "the desktop window stays after the picture left";
  EXPECT_NE(x11::ParentOf(d, player), desktop.window);
  EXPECT_NE(s.Plat().windows.GetParent(player), 0u);
  s.Close();
  ClearWorkArea(d);
  SaySupported(d, false);
}

TEST(LinuxDesktopWindow, AWindowManagerThatKnowsNoDesktopWindowsGetsNone) {
  WaylandSessionSaid wayland;
  Session s([](Session& s) { SaySupported(s.Context().display, false); });
  ASSERT_TRUE(s.PlayOnTheDesktop(Green640Clip()));
  s.Pump(std::chrono::milliseconds(500));
  EXPECT_FALSE(DesktopWindow(s) && DesktopWindow(s)->viewable);
  XWindowAttributes a{};
  XGetWindowAttributes(s.Context().display, s.PlayerWindow(), &a);
  EXPECT_NE(a.map_state, IsViewable) << "the player's window is shown on XWayland's root";
  s.Close();
}

}  // namespace
}  // namespace deskloop::linux_tests
