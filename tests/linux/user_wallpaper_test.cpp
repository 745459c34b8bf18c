// A wallpaper or colour the user sets while the video is on the desktop is
// theirs: neither the program's close nor the guardian puts the saved one
// over it, and the setter's wallpaper it replaced is freed, as setters free
// each other's, not kept in the server for the rest of the session. Under a
// compositor the root's background cannot be read, so a colour set there
// cannot be told, and every ending puts the saved wallpaper back.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "tests/linux/child_process.h"
#include "tests/linux/session.h"
#include "tests/linux/x_fixture.h"

// Xlib last: its macros clash with Qt's and the program's names.
#include <X11/Xlib.h>

extern char** environ;

namespace deskloop::linux_tests {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// picom compositing the display for one test, as the desktop row starts it.
class Picom {
 public:
  Picom() {
    char arg0[] = "picom", arg1[] = "--backend", arg2[] = "xrender", arg3[] = "--config",
         arg4[] = "/dev/null";
    char* argv[] = {arg0, arg1, arg2, arg3, arg4, nullptr};
    if (posix_spawnp(&pid_, "picom", nullptr, nullptr, argv, environ) != 0) pid_ = -1;
    Display* d = XOpenDisplay(nullptr);
    const Atom selection = XInternAtom(d, "_NET_WM_CM_S0", False);
    for (int i = 0; i < 500 && XGetSelectionOwner(d, selection) == None; ++i) usleep(10000);
    running_ = XGetSelectionOwner(d, selection) != None;
    XCloseDisplay(d);
    // Its first frame drawn.
    std::this_thread::sleep_for(milliseconds(300));
  }
  ~Picom() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Running() const { return running_; }

 private:
  pid_t pid_ = -1;
  bool running_ = false;
};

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

// Whether the screen shows pixels again within a few seconds: a compositor
// draws the wallpaper put back in its next frame.
bool ScreenComesBack(_XDisplay* d, const std::vector<std::uint32_t>& pixels) {
  for (int i = 0; i < 30; ++i) {
    if (RootPixels(d) == pixels) return true;
    std::this_thread::sleep_for(milliseconds(100));
  }
  return false;
}

struct CompositedEnding {
  const char* name;
  bool killed;   // SIGKILL, the guardian restores; else the window closes
  bool colour;   // xsetroot -solid during the blank
};

void PrintTo(const CompositedEnding& e, std::ostream* out) { *out << e.name; }

class LinuxUserWallpaperComposited : public testing::TestWithParam<CompositedEnding> {};

// Other programs' windows over the top left corner: one while the video
// goes onto the desktop, another at the ending. What a compositor shows
// there differs between the two, whatever the root's background is.
unsigned long Popup(_XDisplay* d, unsigned long pixel) {
  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.background_pixel = pixel;
  const unsigned long w = XCreateWindow(d, DefaultRootWindow(d), 0, 0, 240, 60, 0, CopyFromParent,
                                        InputOutput, CopyFromParent,
                                        CWOverrideRedirect | CWBackPixel, &a);
  XMapRaised(d, w);
  XSync(d, False);
  std::this_thread::sleep_for(milliseconds(100));
  return w;
}

TEST_P(LinuxUserWallpaperComposited, TheSavedWallpaperGoesBack) {
  const CompositedEnding& ending = GetParam();
  _XDisplay* d = XOpenDisplay(nullptr);
  ClearWorkArea(d);
  const unsigned long wallpaper = SetRetainedRootPixmap();
  Picom picom;
  ASSERT_TRUE(picom.Running()) << "picom did not start";
  const auto before = RootPixels(d);
  const unsigned long first = Popup(d, 0x20A0E0);
  unsigned long second = 0;
  const auto during = [&] {
    XDestroyWindow(d, first);
    second = Popup(d, 0xE0A020);
    if (ending.colour) {
      ASSERT_TRUE(Shell("xsetroot -solid '#C02040'"));
    }
    std::this_thread::sleep_for(milliseconds(100));
  };
  if (ending.killed) {
    ChildProcess program({"wait", Green640Clip()});
    ASSERT_TRUE(program.WaitForLine("blanked", seconds(30))) << program.Output();
    during();
    program.Signal(SIGKILL);
    ASSERT_NE(program.Wait(seconds(10)), -1);
  } else {
    Session s;
    // Where a window manager may put it: not over the top left corner.
    s.Window()->move(400, 300);
    ASSERT_TRUE(s.PlayOnTheDesktop(Green640Clip()));
    s.Pump(milliseconds(300));
    during();
    s.Close();
  }
  XDestroyWindow(d, second);
  XSync(d, False);
  EXPECT_TRUE(ScreenComesBack(d, before)) << "the screen does not show the wallpaper again";
  EXPECT_EQ(RootPixmapProperty(d, "_XROOTPMAP_ID"), wallpaper);
  EXPECT_EQ(RootPixmapProperty(d, "ESETROOT_PMAP_ID"), wallpaper);
  XCloseDisplay(d);
}

INSTANTIATE_TEST_SUITE_P(
    UnderPicom, LinuxUserWallpaperComposited,
    testing::Values(CompositedEnding{"Close", false, false}, CompositedEnding{"Kill", true, false},
                    CompositedEnding{"CloseAfterAColour", false, true},
                    CompositedEnding{"KillAfterAColour", true, true}),
    [](const testing::TestParamInfo<CompositedEnding>& info) { return info.param.name; });

}  // namespace
}  // namespace deskloop::linux_tests
