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

class LinuxScaledScreen : public testing::TestWithParam<Scale> {};

TEST_P(LinuxScaledScreen, TheVideoFillsItsPlaceInTheWindow) {
  const Scale& scale = GetParam();
  OwnXServer server;
  ASSERT_TRUE(server.Started());
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  if (scale.xftDpi) {
    const std::string resources = std::string("Xft.dpi:\t") + scale.xftDpi + "\n";
    XChangeProperty(d, Root(d), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()),
                    static_cast<int>(resources.size()));
    XSync(d, False);
  }
  const pid_t manager = StartWindowManager();
  const ScopedVariable factor("QT_SCALE_FACTOR", scale.scaleFactor);
  {
    Session s;
    ASSERT_NEAR(s.Window()->devicePixelRatioF(), scale.factor, 0.01);
    s.ClickCheckBox();  // the video stays in the window
    s.AddFiles({Green640Clip()});
    ASSERT_TRUE(s.WaitFor([&] { return s.CountEvent("state 3") > 0; }, seconds(20)));
    s.Pump(milliseconds(600));

    // The place the form gives the player, in logical pixels: between the
    // two panels, the client's whole width.
    const QRect top = s.Control<QWidget>("Panel1")->geometry();
    const QRect bottom = s.Control<QWidget>("Panel2")->geometry();
    const auto device = [&](int v) { return static_cast<int>(std::lround(v * scale.factor)); };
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
    const int width = DisplayWidth(d, DefaultScreen(d));
    const auto at = [&](int x, int y) {
      return pixels.at(static_cast<std::size_t>((y0 + y) * width + x0 + x));
    };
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
    s.Close();
  }
  XCloseDisplay(d);
  if (manager > 0) {
    kill(manager, SIGTERM);
    waitpid(manager, nullptr, 0);
  }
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
