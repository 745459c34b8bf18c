// The picture on the Linux platform: its size is read as mpv shows it
// (pixel aspect and rotation taken in), and a picture larger than the
// screen is drawn only where it is seen, looking as it did when its window
// covered the whole rectangle; through mpv's GPU output and its x11
// fallback.
#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <set>

#include "tests/linux/session.h"
#include "tests/linux/x_fixture.h"

namespace deskloop::linux_tests {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const char* const kH264 = " -pix_fmt yuv420p -c:v libx264";

std::string Wide640() {
  return Clip("pattern-640x360.mp4",
              std::string("-f lavfi -i testsrc2=s=640x360:r=25:d=1") + kH264);
}
// The same picture stored on its side with a display rotation, as phones
// record upright video.
std::string Rotated640(int degrees) {
  return Clip("rotated" + std::to_string(degrees) + "-640x360.mp4",
              "-i '" + Wide640() + "' -c copy -metadata:s:v:0 rotate=" + std::to_string(degrees));
}

struct SizeCase {
  const char* name;
  std::string (*clip)();
  std::int32_t shownWidth, shownHeight;
  Rect desktop;  // on a 1280 x 1024 work area
  std::int32_t clientHeight;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class LinuxPictureSize : public testing::TestWithParam<SizeCase> {};

TEST_P(LinuxPictureSize, IsTheSizeAsShown) {
  const SizeCase& c = GetParam();
  const std::string clip = c.clip();
  Session s([](Session& s) { ClearWorkArea(s.Context().display); });
  ASSERT_EQ(s.Form().ClientWidth(), 402) << "the case table assumes this window width";
  s.AddFiles({clip});
  ASSERT_TRUE(s.WaitFor([&] { return s.CountEvent("open 13") >= 1; }, seconds(15)));
  EXPECT_EQ(s.Form().VideoWidth(), c.shownWidth);
  EXPECT_EQ(s.Form().VideoHeight(), c.shownHeight);
  EXPECT_EQ(s.Context().playerRectangles.at(s.PlayerWindow()), c.desktop);

  s.ClickCheckBox();  // into the window, whose height follows the picture
  s.Pump(milliseconds(200));
  EXPECT_EQ(s.Form().ClientHeight(), c.clientHeight);
  EXPECT_TRUE(s.ErrorBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Clips, LinuxPictureSize,
    testing::Values(
        SizeCase{"PixelAspect4to3",
                 [] {
                   return Clip("aspect-720x480.mp4",
                               std::string("-f lavfi -i testsrc2=s=720x480:r=25:d=1 "
                                           "-vf setsar=4/3") + kH264);
                 },
                 960, 480, {-384, 0, 1664, 1024}, 256},
        SizeCase{"Rotated90", [] { return Rotated640(90); }, 360, 640, {0, -625, 1280, 1650}, 769},
        SizeCase{"Rotated270", [] { return Rotated640(270); }, 360, 640, {0, -625, 1280, 1650},
                 769},
        SizeCase{"Upright360x640",
                 [] {
                   return Clip("upright-360x640.mp4",
                               std::string("-f lavfi -i testsrc2=s=360x640:r=25:d=1") + kH264);
                 },
                 360, 640, {0, -625, 1280, 1650}, 769},
        // Odd sizes need chroma at full resolution.
        SizeCase{"Odd641x361",
                 [] {
                   return Clip("odd-641x361.mp4",
                               "-f lavfi -i testsrc2=s=640x360:r=25:d=1 "
                               "-vf scale=641:361,setsar=1,format=yuv444p -c:v libx264");
                 },
                 641, 361, {-269, 0, 1549, 1024}, 281}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// A still picture for eight seconds: screenshots taken a moment apart show
// the same frame.
std::string Still(const std::string& name, const std::string& size, const std::string& filters) {
  return Clip("still8-" + name + ".mp4", "-f lavfi -i testsrc2=s=" + size +
                                             ":r=25:d=0.04 -vf loop=loop=199:size=1:start=0" +
                                             filters + kH264);
}

// Each pixel of a lies within the range of b's pixels around it, give or
// take a little for the scalers' rounding, and so the other way round: the
// pictures agree to within a pixel. Returns the sampled pixels that do not.
int BeyondAPixel(const QImage& a, const QImage& b) {
  constexpr int kSlack = 24;
  int bad = 0;
  for (int y = 1; y + 1 < a.height(); y += 2) {
    for (int x = 1; x + 1 < a.width(); x += 2) {
      const QRgb p = a.pixel(x, y);
      const int value[3] = {qRed(p), qGreen(p), qBlue(p)};
      int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const QRgb q = b.pixel(x + dx, y + dy);
          const int v[3] = {qRed(q), qGreen(q), qBlue(q)};
          for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], v[k]);
            hi[k] = std::max(hi[k], v[k]);
          }
        }
      for (int k = 0; k < 3; ++k)
        if (value[k] < lo[k] - kSlack || value[k] > hi[k] + kSlack) {
          ++bad;
          break;
        }
    }
  }
  return bad;
}

struct CropCase {
  const char* name;
  std::string (*clip)();
  bool desktop;          // the box checked: the picture overhangs the screen
  int sourcePixelWidth;  // screen pixels per source pixel, rounded up
  int sourcePixelHeight;
};

struct Shot {
  QImage image;
  Geometry window;
};

class LinuxPictureCrop : public testing::TestWithParam<std::tuple<CropCase, bool>> {};

TEST_P(LinuxPictureCrop, LooksAsWithTheWholeWindow) {
  const auto& [c, gpu] = GetParam();
  const bool softwareGl = gpu;
  Session s([&](Session& s) {
    ClearWorkArea(s.Context().display);
    if (softwareGl) s.Context().mpvOptions = {{"gpu-sw", "yes"}};
  });
  if (!c.desktop) s.ClickCheckBox();
  s.AddFiles({c.clip()});
  ASSERT_TRUE(s.WaitFor([&] { return s.CountEvent("state 3") >= 1; }, seconds(15)));
  const auto vo = std::find_if(s.Events().begin(), s.Events().end(),
                               [](const std::string& e) { return e.rfind("mpv vo ", 0) == 0; });
  ASSERT_NE(vo, s.Events().end());
  EXPECT_EQ(*vo, gpu ? "mpv vo gpu" : "mpv vo x11")
      << "mpv refuses the software renderer unless told to use it, and falls back";

  const Rect r = s.Context().playerRectangles.at(s.PlayerWindow());
  const auto take = [&] {
    // Placed again as the program places it, then shot once mpv has drawn
    // it: two shots a moment apart agree (software GL on a loaded machine
    // can take a while).
    s.Form().WindowsMediaPlayer1->InPlaceObject()->SetObjectRects(r, r);
    s.Pump(milliseconds(400));
    QImage last = s.Screenshot(), now;
    const auto until = std::chrono::steady_clock::now() + seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      s.Pump(milliseconds(300));
      if ((now = s.Screenshot()) == last) break;
      last = now;
    }
    return Shot{last, GeometryOf(s.Context().display, s.PlayerWindow())};
  };
  const Shot cut = take();
  // The reference: the window as large as its rectangle, X clipping it.
  s.Context().wholeRectangleWindow = true;
  const Shot whole = take();
  EXPECT_EQ(s.Context().playerRectangles.at(s.PlayerWindow()), r);
  EXPECT_EQ(whole.window.x, r.left);
  EXPECT_EQ(whole.window.y, r.top);
  EXPECT_EQ(static_cast<int>(whole.window.width), r.right - r.left);
  EXPECT_EQ(static_cast<int>(whole.window.height), r.bottom - r.top);

  const int sw = whole.image.width(), sh = whole.image.height();
  const int parentWidth = c.desktop ? sw : r.right, parentHeight = c.desktop ? sh : r.bottom;
  // The window covers the visible part of the rectangle and overhangs it by
  // at most two source pixels.
  const int vl = std::max(r.left, 0), vt = std::max(r.top, 0);
  const int vr = std::min(r.right, parentWidth), vb = std::min(r.bottom, parentHeight);
  const Geometry& w = cut.window;
  const int wr = w.x + static_cast<int>(w.width), wb = w.y + static_cast<int>(w.height);
  EXPECT_LE(w.x, vl);
  EXPECT_LE(w.y, vt);
  EXPECT_GE(wr, vr);
  EXPECT_GE(wb, vb);
  EXPECT_GE(w.x, vl - 2 * c.sourcePixelWidth);
  EXPECT_GE(w.y, vt - 2 * c.sourcePixelHeight);
  EXPECT_LE(wr, vr + 2 * c.sourcePixelWidth);
  EXPECT_LE(wb, vb + 2 * c.sourcePixelHeight);

  // The picture is on screen (on the desktop: right of the main window):
  // many colours.
  const QPoint at = c.desktop ? QPoint(sw / 2, 0) : s.Window()->mapToGlobal(QPoint(vl, vt));
  const QPoint end = c.desktop ? QPoint(sw, sh) : at + QPoint(vr - vl, vb - vt);
  std::set<QRgb> colours;
  for (int y = at.y(); y < end.y(); y += 16)
    for (int x = at.x(); x < end.x(); x += 16) colours.insert(cut.image.pixel(x, y) & 0xF0F0F0);
  EXPECT_GE(colours.size(), 8u);
  const int bad = BeyondAPixel(whole.image, cut.image) + BeyondAPixel(cut.image, whole.image);
  EXPECT_LE(bad, sw * sh / 4 / 1000) << "sampled pixels further than a pixel off";
  if (const char* keep = std::getenv("DESKLOOP_LINUX_SCREENSHOT"); keep && bad > sw * sh / 4 / 1000) {
    whole.image.save(QString::fromUtf8(keep) + "-whole.png");
    cut.image.save(QString::fromUtf8(keep) + "-cut.png");
  }
  EXPECT_TRUE(s.ErrorBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, LinuxPictureCrop,
    testing::Combine(
        testing::Values(
            // 1820 x 1024 at -270, 0.
            CropCase{"Wide", [] { return Still("640x360", "640x360", ""); }, true, 3, 3},
            // 1280 x 2275 at 0, -625.
            CropCase{"Rotated",
                     [] {
                       return Clip("still8-rotated90.mp4",
                                   "-i '" + Still("640x360", "640x360", "") +
                                       "' -c copy -metadata:s:v:0 rotate=90");
                     },
                     true, 4, 4},
            // 720 stored pixels shown 960 wide: 2048 x 1024 at -384, 0.
            CropCase{"PixelAspect", [] { return Still("720x480", "720x480", ",setsar=4/3"); },
                     true, 3, 3},
            // Source pixels smaller than screen pixels.
            CropCase{"Large", [] { return Still("1920x1080", "1920x1080", ""); }, true, 1, 1},
            // In the window nothing overhangs: the window is the rectangle.
            CropCase{"InTheWindow", [] { return Still("640x360", "640x360", ""); }, false, 0, 0}),
        testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<CropCase, bool>>& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) ? "Gpu" : "X11");
    });

}  // namespace
}  // namespace deskloop::linux_tests
