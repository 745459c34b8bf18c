// The desktop branch on X11: the player goes onto the root window sized for
// the work area, its picture shows there while it is hidden, unchecking
// brings it back, and closing puts the root's wallpaper and colour back
// exactly.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QWidget>

#include <cstdlib>

#include "tests/linux/session.h"
#include "tests/linux/x_fixture.h"

namespace deskloop::linux_tests {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

std::string Green640() {
  return Clip("green-640x480.mp4",
              "-f lavfi -i color=c=0x00FF00:s=640x480:r=25:d=3 -pix_fmt yuv420p -c:v libx264");
}

// The clip's green after YUV and back: green well above the others.
bool Green(QRgb p) { return qGreen(p) > 180 && qRed(p) < 128 && qBlue(p) < 80; }

bool Near(QRgb p, int r, int g, int b, int tolerance = 24) {
  return std::abs(qRed(p) - r) <= tolerance && std::abs(qGreen(p) - g) <= tolerance &&
         std::abs(qBlue(p) - b) <= tolerance;
}

TEST(LinuxDesktop, VideoGoesOntoTheRootWindowAndComesBack) {
  unsigned long wallpaper = 0;
  Session s([&](Session& s) {
    SetWorkArea(s.Context().display, 0, 0, 1280, 984);
    wallpaper = SetRootPixmap(s.Context().display, true, true);
  });
  auto* d = s.Context().display;
  s.AddFiles({Green640()});
  ASSERT_TRUE(s.WaitFor([&] { return s.CountEvent("open 13") >= 1; }, seconds(15)));
  ASSERT_TRUE(s.WaitFor([&] { return s.CountEvent("state 3") >= 1; }, seconds(15)));

  // 640 x 480 on 1280 x 984: 1312 x 984 at -16, 0, on the root window. The
  // X window is cut to the screen, give or take two source pixels each side
  // (a source pixel is 2.05 screen pixels here).
  const Geometry g = GeometryOf(d, s.PlayerWindow());
  EXPECT_EQ(g.parent, Root(d));
  EXPECT_EQ(s.Context().playerRectangles.at(s.PlayerWindow()), (Rect{-16, 0, 1296, 984}));
  EXPECT_LE(g.x, 0);
  EXPECT_GE(g.x + static_cast<int>(g.width), 1280);
  EXPECT_LE(g.width, 1280u + 2 * 5);
  EXPECT_EQ(g.y, 0);
  EXPECT_EQ(g.height, 984u);
  EXPECT_FALSE(s.Form().WindowsMediaPlayer1->Visible());
  EXPECT_TRUE(g.mapped) << "hidden on the desktop, the picture stays on screen";
  EXPECT_FALSE(s.Plat().windows.IsWindowVisible(s.PlayerWindow())) << "yet it reads hidden";
  EXPECT_TRUE(s.Form().DesktopChanged());
  EXPECT_FALSE(RootPixmapProperty(d, "_XROOTPMAP_ID"));
  EXPECT_EQ(RootPixmapProperty(d, "ESETROOT_PMAP_ID"), wallpaper) << "kept for the setters";

  // The picture is on the root window below the main window; below the
  // picture the desktop shows the backdrop colour.
  QImage shot;
  EXPECT_TRUE(s.WaitFor([&] { return Green((shot = s.Screenshot()).pixel(1000, 700)); }, seconds(5)))
      << std::hex << shot.pixel(1000, 700);
  if (const char* keep = std::getenv("DESKLOOP_LINUX_SCREENSHOT")) shot.save(keep);
  EXPECT_TRUE(Near(shot.pixel(640, 1000), 0x10, 0x00, 0x10, 0)) << std::hex << shot.pixel(640, 1000);
  const QWidget* w = s.Window();
  EXPECT_FALSE(Green(shot.pixel(w->width() / 2, w->height() - 5)))
      << "the main window stays above the picture";

  // Unchecking: back between the strips, shown, the wallpaper published and
  // shown again.
  s.ClickCheckBox();
  s.Pump(milliseconds(300));
  const Geometry back = GeometryOf(d, s.PlayerWindow());
  EXPECT_EQ(back.parent, s.Form().Handle());
  EXPECT_TRUE(back.mapped);
  EXPECT_TRUE(s.Form().WindowsMediaPlayer1->Visible());
  EXPECT_TRUE(s.Plat().windows.IsWindowVisible(s.PlayerWindow()));
  EXPECT_EQ(back.y, s.Form().Panel1->Height());
  EXPECT_EQ(static_cast<int>(back.width), s.Form().ClientWidth());
  EXPECT_EQ(s.Form().ClientHeight(),
            s.Form().ClientWidth() * 480 / 640 + s.Form().Panel1->Height() +
                s.Form().Panel2->Height());
  EXPECT_EQ(RootPixmapProperty(d, "_XROOTPMAP_ID"), wallpaper);
  EXPECT_EQ(RootPixmapProperty(d, "ESETROOT_PMAP_ID"), wallpaper);
  shot = s.Screenshot();
  EXPECT_FALSE(Green(shot.pixel(1000, 700))) << "the picture left the desktop";
  EXPECT_TRUE(s.ErrorBoxes().empty());
  ClearWorkArea(d);
}

TEST(LinuxDesktop, HiddenInTheWindowThePictureIsHidden) {
  Session s;
  auto* d = s.Context().display;
  s.Form().WindowsMediaPlayer1->SetVisible(false);
  EXPECT_FALSE(GeometryOf(d, s.PlayerWindow()).mapped);
  s.Form().WindowsMediaPlayer1->SetVisible(true);
  EXPECT_TRUE(GeometryOf(d, s.PlayerWindow()).mapped);
}

struct RootSetup {
  const char* name;
  bool pixmap, xrootpmap, esetroot;
  std::uint32_t colour;
  bool otherEsetroot = false;  // ESETROOT_PMAP_ID names another pixmap
};

void PrintTo(const RootSetup& setup, std::ostream* os) { *os << setup.name; }

class LinuxRestore : public testing::TestWithParam<RootSetup> {};

TEST_P(LinuxRestore, CloseRestoresTheRootExactly) {
  const RootSetup& setup = GetParam();
  std::optional<unsigned long> xroot, eset;
  QImage before;
  Session s([&](Session& s) {
    auto* d = s.Context().display;
    ClearWorkArea(d);
    if (setup.pixmap)
      SetRootPixmap(d, setup.xrootpmap, setup.esetroot);
    if (setup.otherEsetroot) PublishOtherEsetroot(d);
    if (!setup.pixmap)
      SetRootColour(d, setup.colour);
    xroot = RootPixmapProperty(d, "_XROOTPMAP_ID");
    eset = RootPixmapProperty(d, "ESETROOT_PMAP_ID");
    before = s.Screenshot();
  });
  auto* d = s.Context().display;
  s.AddFiles({Green640()});
  ASSERT_TRUE(s.WaitFor([&] { return s.Form().DesktopChanged(); }, seconds(15)));
  ASSERT_TRUE(s.WaitFor([&] { return s.CountEvent("state 3") >= 1; }, seconds(15)));
  s.Pump(milliseconds(300));
  EXPECT_NE(s.Screenshot(), before) << "the desktop was changed meanwhile";

  s.Close();
  EXPECT_EQ(RootPixmapProperty(d, "_XROOTPMAP_ID"), xroot);
  EXPECT_EQ(RootPixmapProperty(d, "ESETROOT_PMAP_ID"), eset);
  const QImage after = s.Screenshot();
  ASSERT_EQ(after.size(), before.size());
  int differing = 0;
  for (int y = 0; y < after.height(); ++y)
    for (int x = 0; x < after.width(); ++x) differing += after.pixel(x, y) != before.pixel(x, y);
  EXPECT_EQ(differing, 0) << "pixels of the root that differ after the close";
}

INSTANTIATE_TEST_SUITE_P(
    RootBackgrounds, LinuxRestore,
    testing::Values(RootSetup{"PixmapInBothProperties", true, true, true, 0},
                    RootSetup{"PixmapInXrootpmapOnly", true, true, false, 0},
                    RootSetup{"PropertiesNamingDifferentPixmaps", true, true, false, 0, true},
                    RootSetup{"SolidColour", false, false, false, 0x00A56E3A}),
    [](const testing::TestParamInfo<RootSetup>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace deskloop::linux_tests
