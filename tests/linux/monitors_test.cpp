// The picture on the desktop of two RandR monitors shows on the primary one
// only: what overhangs the primary monitor (the picture covers its work
// area with the aspect ratio kept) must not reach the monitor beside it,
// which keeps the backdrop. And the picture follows the primary monitor
// when another is made primary or the primary is deleted.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "tests/linux/screen_layout.h"
#include "tests/linux/session.h"
#include "tests/linux/x_fixture.h"

// Xlib last: its macros clash with Qt's and the program's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace deskloop::linux_tests {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr std::uint32_t kBackdrop = 0x100010;  // BackdropColor as the root shows it
constexpr int kStrip = 16;                    // the strips' depth from the boundary

std::string Moving(int w, int h) {
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  return Clip("moving-" + size + ".mp4", "-f lavfi -i testsrc2=s=" + size +
                                             ":r=25:d=6 -pix_fmt yuv420p -c:v libx264");
}
std::string Wide() { return Moving(320, 180); }
std::string Narrow() { return Moving(320, 240); }

// The root's pixels in r, row by row.
std::vector<std::uint32_t> Pixels(Display* d, const Rect& r) {
  std::vector<std::uint32_t> out;
  XSync(d, False);
  XImage* image =
      XGetImage(d, DefaultRootWindow(d), r.left, r.top, static_cast<unsigned>(r.right - r.left),
                static_cast<unsigned>(r.bottom - r.top), AllPlanes, ZPixmap);
  if (!image) return out;
  for (int y = 0; y < r.bottom - r.top; ++y)
    for (int x = 0; x < r.right - r.left; ++x)
      out.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
  XDestroyImage(image);
  return out;
}

int NotBackdrop(const std::vector<std::uint32_t>& p) {
  int n = 0;
  for (std::uint32_t v : p) n += v != kBackdrop;
  return n;
}

int Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  if (a.size() != b.size()) return -1;
  int n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

std::string Text(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

// Two monitors on the 1280 x 1024 screen; the first given is primary.
struct Layout {
  const char* name;
  MonitorSpec primary, other;
};

void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }

const Layout kLeft{"PrimaryLeft", {"deskloop-a", 0, 0, 640, 1024, true},
                   {"deskloop-b", 640, 0, 640, 1024}};
const Layout kRight{"PrimaryRight", {"deskloop-a", 640, 0, 640, 1024, true},
                    {"deskloop-b", 0, 0, 640, 1024}};
const Layout kAbove{"PrimaryAbove", {"deskloop-a", 0, 0, 1280, 512, true},
                    {"deskloop-b", 0, 512, 1280, 512}};

Rect Of(const MonitorSpec& m) { return {m.x, m.y, m.x + m.w, m.y + m.h}; }

// The strips on either side of the boundary between primary and other,
// each kStrip deep, clear of the main window at the screen's top-left.
struct Strips {
  Rect inPrimary, inOther;
};
Strips StripsAt(const MonitorSpec& primary, const MonitorSpec& other) {
  const Rect p = Of(primary), o = Of(other);
  if (o.left == p.right) return {{p.right - kStrip, 300, p.right, 1024}, {o.left, 300, o.left + kStrip, 1024}};
  if (o.right == p.left) return {{p.left, 300, p.left + kStrip, 1024}, {o.right - kStrip, 300, o.right, 1024}};
  if (o.top == p.bottom) return {{400, p.bottom - kStrip, 1280, p.bottom}, {400, o.top, 1280, o.top + kStrip}};
  return {{400, p.top, 1280, p.top + kStrip}, {400, o.bottom - kStrip, 1280, o.bottom}};
}

// The picture's rectangle covers the monitor (no work area is set) with
// its aspect ratio kept, centred on it, and overhangs it.
bool PlacedOn(Session& s, const Rect& m) {
  const auto at = s.Context().playerRectangles.find(s.PlayerWindow());
  if (at == s.Context().playerRectangles.end()) return false;
  const Rect& r = at->second;
  const bool covers = r.left <= m.left && r.top <= m.top && r.right >= m.right &&
                      r.bottom >= m.bottom;
  return covers && std::abs((r.left + r.right) - (m.left + m.right)) <= 2 &&
         std::abs((r.top + r.bottom) - (m.top + m.bottom)) <= 2;
}

// What the user sees at the boundary: the primary's strip is the moving
// picture, the other's keeps the backdrop, shot after shot.
void ExpectShownOnlyOn(Session& s, const MonitorSpec& primary, const MonitorSpec& other) {
  Display* d = s.Context().display;
  const Strips strips = StripsAt(primary, other);
  const Rect whole = Of(primary);
  s.Pump(milliseconds(300));
  const auto before = Pixels(d, whole);
  const auto otherBefore = Pixels(d, strips.inOther);
  s.Pump(milliseconds(600));
  const auto after = Pixels(d, whole);
  const auto otherAfter = Pixels(d, strips.inOther);
  EXPECT_GT(Differing(before, after), 0) << "the primary monitor's picture does not move";
  EXPECT_GT(NotBackdrop(Pixels(d, strips.inPrimary)), 0)
      << "the picture stops short of the primary monitor's edge";
  EXPECT_EQ(NotBackdrop(otherBefore), 0)
      << "the picture spills onto the other monitor at " << Text(strips.inOther);
  EXPECT_EQ(Differing(otherBefore, otherAfter), 0) << "the other monitor's strip changes";
}

class LinuxMonitors : public testing::TestWithParam<std::tuple<Layout, bool>> {};

TEST_P(LinuxMonitors, ThePictureShowsOnThePrimaryMonitorOnly) {
  const auto& [layout, wide] = GetParam();
  SetMonitors monitors({layout.primary, layout.other});
  ASSERT_TRUE(monitors.Ok()) << "xrandr --setmonitor failed";
  Session s([](Session& s) { ClearWorkArea(s.Context().display); });
  ASSERT_TRUE(s.PlayOnTheDesktop(wide ? Wide() : Narrow()));
  ASSERT_TRUE(PlacedOn(s, Of(layout.primary)))
      << Text(s.Context().playerRectangles[s.PlayerWindow()]);
  ExpectShownOnlyOn(s, layout.primary, layout.other);
  EXPECT_TRUE(s.ErrorBoxes().empty());
  s.Close();
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LinuxMonitors,
    testing::Combine(testing::Values(kLeft, kRight, kAbove), testing::Values(false, true)),
    [](const testing::TestParamInfo<std::tuple<Layout, bool>>& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) ? "Wide" : "Narrow");
    });

bool Xrandr(const std::string& arguments) {
  return std::system(("xrandr " + arguments).c_str()) == 0;
}
std::string Geometry(const MonitorSpec& m) {
  return std::to_string(m.w) + "/" + std::to_string(m.w * 254 / 960) + "x" + std::to_string(m.h) +
         "/" + std::to_string(m.h * 254 / 960) + "+" + std::to_string(m.x) + "+" +
         std::to_string(m.y);
}

struct Follow {
  const char* name;
  Layout layout;
  bool deleted;  // the primary deleted, else the other one made primary
};
void PrintTo(const Follow& f, std::ostream* os) { *os << f.name; }

class LinuxMonitorsFollow : public testing::TestWithParam<Follow> {};

TEST_P(LinuxMonitorsFollow, ThePictureFollowsThePrimaryMonitor) {
  const Follow& f = GetParam();
  MonitorSpec primary = f.layout.primary, other = f.layout.other;
  SetMonitors monitors({primary, other});
  ASSERT_TRUE(monitors.Ok()) << "xrandr --setmonitor failed";
  Session s([](Session& s) { ClearWorkArea(s.Context().display); });
  ASSERT_TRUE(s.PlayOnTheDesktop(Wide()));
  ASSERT_TRUE(PlacedOn(s, Of(primary)));
  if (f.deleted) {
    // The first monitor left is the primary then.
    ASSERT_TRUE(Xrandr("--delmonitor " + primary.name));
  } else {
    // RandR makes a monitor primary as it is added.
    ASSERT_TRUE(Xrandr("--delmonitor " + other.name));
    ASSERT_TRUE(Xrandr("--setmonitor '*" + other.name + "' " + Geometry(other) + " none"));
  }
  EXPECT_TRUE(s.WaitFor([&] { return PlacedOn(s, Of(other)); }, seconds(5)))
      << "the picture stayed at " << Text(s.Context().playerRectangles[s.PlayerWindow()]);
  if (!f.deleted) ExpectShownOnlyOn(s, other, primary);
  EXPECT_TRUE(s.ErrorBoxes().empty());
  s.Close();
  if (f.deleted)  // for SetMonitors to delete again
    Xrandr("--setmonitor " + primary.name + " " + Geometry(primary) + " none");
}

INSTANTIATE_TEST_SUITE_P(Changes, LinuxMonitorsFollow,
                         testing::Values(Follow{"ThePrimaryMovesRight", kLeft, false},
                                         Follow{"ThePrimaryMovesDown", kAbove, false},
                                         Follow{"ThePrimaryDeleted", kRight, true}),
                         [](const testing::TestParamInfo<Follow>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace deskloop::linux_tests
