// A wallpaper or colour the user sets while the video is on the desktop is
// theirs: neither the program's close nor the guardian puts the saved one
// over it, and the setter's wallpaper it replaced is freed, as setters free
// each other's, not kept in the server for the rest of the session.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <signal.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "tests/linux/child_process.h"
#include "tests/linux/session.h"
#include "tests/linux/x_fixture.h"

// Xlib last: its macros clash with Qt's and the program's names.
#include <X11/Xlib.h>

namespace deskloop::linux_tests {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string ClipsFolder() {
  const char* folder = std::getenv("DESKLOOP_TEST_CLIPS");
  return folder ? folder : "/tmp";
}

// Every tenth pixel of the root is colour.
bool AllOf(_XDisplay* d, QRgb colour) {
  const auto pixels = RootPixels(d);
  for (std::size_t i = 0; i < pixels.size(); i += 10)
    if ((pixels[i] & 0xFFFFFF) != (colour & 0xFFFFFF)) return false;
  return !pixels.empty();
}

TEST(LinuxUserWallpaper, FehDuringTheBlankKeepsItsOwnAndTheOldWallpaperIsFreed) {
  const std::string image = ClipsFolder() + "/feh-wallpaper.png";
  QImage picture(64, 64, QImage::Format_RGB32);
  picture.fill(QColor(0x30, 0x80, 0xC0));
  ASSERT_TRUE(picture.save(QString::fromStdString(image)));
  unsigned long old = 0;
  Session s([&](Session& s) {
    ClearWorkArea(s.Context().display);
    old = SetRetainedRootPixmap();
  });
  auto* d = s.Context().display;
  ASSERT_TRUE(s.PlayOnTheDesktop(Green640Clip()));
  EXPECT_FALSE(RootPixmapProperty(d, "_XROOTPMAP_ID")) << "blanked";
  EXPECT_EQ(RootPixmapProperty(d, "ESETROOT_PMAP_ID"), old) << "kept for the setters";

  ASSERT_TRUE(Shell("feh --no-fehbg --bg-tile '" + image + "'"));
  const auto theirs = RootPixmapProperty(d, "_XROOTPMAP_ID");
  ASSERT_TRUE(theirs && *theirs != old);

  s.Close();
  EXPECT_FALSE(DrawableExists(d, old)) << "the wallpaper feh replaced stays in the server";
  EXPECT_EQ(RootPixmapProperty(d, "_XROOTPMAP_ID"), theirs);
  EXPECT_EQ(RootPixmapProperty(d, "ESETROOT_PMAP_ID"), theirs);
  EXPECT_TRUE(DrawableExists(d, *theirs));
  EXPECT_TRUE(AllOf(d, qRgb(0x30, 0x80, 0xC0))) << "feh's wallpaper is shown";
}

// xsetroot -solid publishes no pixmap: only the root's colour tells.
TEST(LinuxUserWallpaper, AColourSetDuringTheBlankStaysWhenTheProgramCloses) {
  Session s([&](Session& s) {
    ClearWorkArea(s.Context().display);
    SetRetainedRootPixmap();
  });
  auto* d = s.Context().display;
  ASSERT_TRUE(s.PlayOnTheDesktop(Green640Clip()));
  ASSERT_TRUE(Shell("xsetroot -solid '#C02040'"));
  s.Close();
  EXPECT_FALSE(RootPixmapProperty(d, "_XROOTPMAP_ID"));
  EXPECT_TRUE(AllOf(d, qRgb(0xC0, 0x20, 0x40))) << "the saved wallpaper went over the user's colour";
}

TEST(LinuxUserWallpaper, AColourSetDuringTheBlankStaysWhenTheProgramIsKilled) {
  _XDisplay* d = XOpenDisplay(nullptr);
  ClearWorkArea(d);
  SetRetainedRootPixmap();
  {
    ChildProcess program({"wait", Green640Clip()});
    ASSERT_TRUE(program.WaitForLine("blanked", seconds(30))) << program.Output();
    ASSERT_TRUE(Shell("xsetroot -solid '#C02040'"));
    program.Signal(SIGKILL);
    ASSERT_NE(program.Wait(seconds(10)), -1);
  }
  // The guardian acts within milliseconds of the death.
  std::this_thread::sleep_for(milliseconds(1000));
  EXPECT_FALSE(RootPixmapProperty(d, "_XROOTPMAP_ID"));
  EXPECT_TRUE(AllOf(d, qRgb(0xC0, 0x20, 0x40))) << "the guardian went over the user's colour";
  XCloseDisplay(d);
}

}  // namespace
}  // namespace deskloop::linux_tests
