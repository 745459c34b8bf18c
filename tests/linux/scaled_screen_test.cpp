// A scaled screen (QT_SCALE_FACTOR, Xft.dpi) at 1, 1.5 and 2, the window
// placed by a window manager: the video in the window fills the place the
// form gives it, in the screen's pixels, and runs under no other control.
#include <gtest/gtest.h>

#include <QWidget>

#include <sys/wait.h>
#include <signal.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/linux/own_x_server.h"
#include "tests/linux/session.h"
#include "tests/linux/x_fixture.h"

// Xlib last: its macros clash with Qt's and the program's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace deskloop::linux_tests {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

struct Scale {
  const char* name;
  const char* scaleFactor;  // QT_SCALE_FACTOR, or nullptr
  const char* xftDpi;       // the Xft.dpi resource, or nullptr
  double factor;            // device pixels per logical pixel
};
void PrintTo(const Scale& s, std::ostream* os) { *os << s.name; }

class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (value) setenv(name, value, 1);
  }
  ~ScopedVariable() { unsetenv(name_); }

 private:
  const char* name_;
};

bool Green(std::uint32_t p) {
  return ((p >> 8) & 0xFF) > 200 && ((p >> 16) & 0xFF) < 110 && (p & 0xFF) < 110;
}

// An X server of the test's own at the scale, with a window manager, and
// the test's own connection to it.
class ScaledScreen {
 public:
  explicit ScaledScreen(const Scale& scale) : factor_("QT_SCALE_FACTOR", scale.scaleFactor) {
    if (!server_.Started() || !(d_ = XOpenDisplay(nullptr))) return;
    if (scale.xftDpi) {
      const std::string resources = std::string("Xft.dpi:\t") + scale.xftDpi + "\n";
      XChangeProperty(d_, Root(d_), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(resources.data()),
                      static_cast<int>(resources.size()));
      XSync(d_, False);
    }
    manager_ = StartWindowManager();
  }
  ~ScaledScreen() {
    if (d_) XCloseDisplay(d_);
    if (manager_ > 0) {
      kill(manager_, SIGTERM);
      waitpid(manager_, nullptr, 0);
    }
  }
  Display* D() const { return d_; }
  // The screen's pixels at x,y.
  std::uint32_t Pixel(const std::vector<std::uint32_t>& pixels, int x, int y) const {
    return pixels.at(static_cast<std::size_t>(y * DisplayWidth(d_, DefaultScreen(d_)) + x));
  }

 private:
  ScopedVariable factor_;
  OwnXServer server_;
  Display* d_ = nullptr;
  pid_t manager_ = -1;
};

// The player's X window is the place between the form's two panels, in
// the screen's pixels, and the screen shows the video all over it, up to
// its edges, and not under the panels.
void ExpectTheVideoFillsItsPlace(Session& s, const ScaledScreen& screen) {
  Display* d = screen.D();
  // The form's scale as it is now: a monitor of another scale changes it.
  const double factor = s.Window()->devicePixelRatioF();
  const auto device = [&](int v) { return static_cast<int>(std::lround(v * factor)); };
  // The window manager may still be answering the form's new height.
  const auto placed = [&] {
    const Geometry p = GeometryOf(d, s.PlayerWindow());
    const QRect b = s.Control<QWidget>("Panel2")->geometry();
    return std::abs(p.y + static_cast<int>(p.height) - device(b.y())) <= 1;
  };
  s.WaitFor(placed, seconds(5));
  // The place the form gives the player, in logical pixels: between the
  // two panels, the client's whole width.
  const QRect top = s.Control<QWidget>("Panel1")->geometry();
  const QRect bottom = s.Control<QWidget>("Panel2")->geometry();
  const int placeTop = device(top.y() + top.height());
  const int placeBottom = device(bottom.y());
  const unsigned long form = static_cast<unsigned long>(s.Window()->winId());
  const Geometry formGeometry = GeometryOf(d, form);
  const Geometry player = GeometryOf(d, s.PlayerWindow());
  EXPECT_EQ(player.parent, form);
  EXPECT_EQ(player.x, 0);
  EXPECT_NEAR(player.y, placeTop, 1);
  EXPECT_NEAR(static_cast<double>(player.width), formGeometry.width, 1);
  EXPECT_NEAR(player.y + static_cast<int>(player.height), placeBottom, 1);

  // What the screen shows: green all over the place, up to its edges,
  // and not under the panels.
  int x0 = 0, y0 = 0;
  Window child = 0;
  XTranslateCoordinates(d, form, Root(d), 0, 0, &x0, &y0, &child);
  const std::vector<std::uint32_t> pixels = RootPixels(d);
  const auto at = [&](int x, int y) { return screen.Pixel(pixels, x0 + x, y0 + y); };
  const int right = static_cast<int>(formGeometry.width);
  const int middle = right / 2;
  const int edge = 3;  // the picture's own rounding, within
  const struct {
    const char* where;
    int x, y;
    bool green;
  } points[] = {
      {"top left", edge, placeTop + edge, true},
      {"top right", right - 1 - edge, placeTop + edge, true},
      {"bottom left", edge, placeBottom - 1 - edge, true},
      {"bottom right", right - 1 - edge, placeBottom - 1 - edge, true},
      {"middle", middle, (placeTop + placeBottom) / 2, true},
      {"upper panel", middle, placeTop - edge, false},
      {"lower panel", middle, placeBottom + edge, false},
  };
  for (const auto& p : points)
    EXPECT_EQ(Green(at(p.x, p.y)), p.green)
        << p.where << " at " << p.x << "," << p.y << " in the window at " << x0 << "," << y0
        << ": " << std::hex << at(p.x, p.y);
}

class LinuxScaledScreen : public testing::TestWithParam<Scale> {};

TEST_P(LinuxScaledScreen, TheVideoFillsItsPlaceInTheWindow) {
  const Scale& scale = GetParam();
  ScaledScreen screen(scale);
  Display* d = screen.D();
  ASSERT_NE(d, nullptr);
  {
    Session s;
    ASSERT_NEAR(s.Window()->devicePixelRatioF(), scale.factor, 0.01);
    s.ClickCheckBox();  // the video stays in the window
    s.AddFiles({Green640Clip()});
    ASSERT_TRUE(s.WaitFor([&] { return s.CountEvent("state 3") > 0; }, seconds(20)));
    s.Pump(milliseconds(600));
    ExpectTheVideoFillsItsPlace(s, screen);
    s.Close();
  }
}

// The picture on the desktop counts in X's pixels at every scale: it covers
// the whole screen, not a part of it as large as the logical screen.
TEST_P(LinuxScaledScreen, ThePictureOnTheDesktopCoversTheScreen) {
  const Scale& scale = GetParam();
  ScaledScreen screen(scale);
  Display* d = screen.D();
  ASSERT_NE(d, nullptr);
  Session s;
  ASSERT_TRUE(s.PlayOnTheDesktop(Green640Clip()));
  s.Pump(milliseconds(600));
  const int width = DisplayWidth(d, DefaultScreen(d)), height = DisplayHeight(d, DefaultScreen(d));
  const Geometry player = GeometryOf(d, s.PlayerWindow());
  EXPECT_EQ(player.parent, Root(d));
  EXPECT_LE(player.x, 0);
  EXPECT_LE(player.y, 0);
  EXPECT_GE(player.x + static_cast<int>(player.width), width);
  EXPECT_GE(player.y + static_cast<int>(player.height), height);
  const std::vector<std::uint32_t> pixels = RootPixels(d);
  for (const auto& [x, y] : {std::pair{2, 2}, {width - 3, 2}, {2, height - 3}, {width - 3, height - 3}})
    EXPECT_TRUE(Green(screen.Pixel(pixels, x, y))) << "at " << x << "," << y << ": " << std::hex
                                                   << screen.Pixel(pixels, x, y);
  s.Close();
}

// Two monitors of different scales (QT_SCREEN_SCALE_FACTORS), the form
// moved from the one onto the other: the video follows the form's new scale.
TEST(LinuxScaledMonitors, TheVideoFollowsTheFormOntoAMonitorOfAnotherScale) {
  const ScopedVariable factors("QT_SCREEN_SCALE_FACTORS", "deskloop-left=1;deskloop-right=2");
  ScaledScreen screen(Scale{"", nullptr, nullptr, 1});
  Display* d = screen.D();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(std::system("xrandr --setmonitor deskloop-left 640/170x1024/270+0+0 none && "
                        "xrandr --setmonitor deskloop-right 640/170x1024/270+640+0 none"),
            0);
  Session s;
  s.ClickCheckBox();
  s.AddFiles({Green640Clip()});
  ASSERT_TRUE(s.WaitFor([&] { return s.CountEvent("state 3") > 0; }, seconds(20)));
  const unsigned long form = static_cast<unsigned long>(s.Window()->winId());
  for (const auto& [x, factor] : {std::pair{40, 1.0}, {780, 2.0}, {40, 1.0}}) {
    SCOPED_TRACE("the form at " + std::to_string(x));
    XMoveWindow(d, form, x, 100);
    XSync(d, False);
    ASSERT_TRUE(s.WaitFor([&] { return s.Window()->devicePixelRatioF() == factor; }, seconds(5)));
    s.Pump(milliseconds(300));
    ExpectTheVideoFillsItsPlace(s, screen);
  }
  s.Close();
}

INSTANTIATE_TEST_SUITE_P(
    Scales, LinuxScaledScreen,
    testing::Values(Scale{"Unscaled", nullptr, nullptr, 1},
                    Scale{"ScaleFactorOneAndAHalf", "1.5", nullptr, 1.5},
                    Scale{"ScaleFactorTwo", "2", nullptr, 2},
                    Scale{"XftDpi96", nullptr, "96", 1},
                    Scale{"XftDpi144", nullptr, "144", 1.5},
                    Scale{"XftDpi192", nullptr, "192", 2}),
    [](const testing::TestParamInfo<Scale>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace deskloop::linux_tests
