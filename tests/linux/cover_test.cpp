// While no pixel of the picture can be seen as little as its sound allows
// is done for it: a silent clip is paused inside the platform, a clip with
// sound plays on whole with its picture drawn small, and the program sees
// the play state it set. Under openbox, with real windows of another client covering the
// desktop; mpv's own state is read over its IPC socket.
#include <gtest/gtest.h>

#include <QImage>
#include <QToolButton>
#include <QWidget>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tests/linux/mpv_ipc.h"
#include "tests/linux/screen_layout.h"
#include "tests/linux/session.h"
#include "tests/linux/sound_recording.h"
#include "tests/linux/x_fixture.h"

// Xlib last: its macros clash with Qt's and the program's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace deskloop::linux_tests {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// openbox managing the display for one test.
class Openbox {
 public:
  Openbox() {
    char arg0[] = "openbox", arg1[] = "--sm-disable";
    char* argv[] = {arg0, arg1, nullptr};
    if (posix_spawnp(&pid_, "openbox", nullptr, nullptr, argv, environ) != 0) pid_ = -1;
    Display* d = XOpenDisplay(nullptr);
    const Atom selection = XInternAtom(d, "WM_S0", False);
    for (int i = 0; i < 500 && XGetSelectionOwner(d, selection) == None; ++i) usleep(10000);
    running_ = XGetSelectionOwner(d, selection) != None;
    XCloseDisplay(d);
  }
  ~Openbox() {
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

// Another client's windows: managed (undecorated, exactly where asked) or
// override-redirect, filled with one colour.
struct Covers {
  Display* d = XOpenDisplay(nullptr);
  ~Covers() { XCloseDisplay(d); }

  unsigned long Managed(int x, int y, int w, int h, bool maximised = false) {
    const Window win = XCreateSimpleWindow(d, Root(d), x, y, static_cast<unsigned>(w),
                                           static_cast<unsigned>(h), 0, 0, 0x808080);
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = x, hints.y = y, hints.width = w, hints.height = h;
    XSetWMNormalHints(d, win, &hints);
    // _MOTIF_WM_HINTS: no decorations, so the frame is the window.
    const long motif[5] = {2, 0, 0, 0, 0};
    const Atom motifAtom = XInternAtom(d, "_MOTIF_WM_HINTS", False);
    XChangeProperty(d, win, motifAtom, motifAtom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motif), 5);
    if (maximised) {
      const Atom state[2] = {XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False),
                             XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False)};
      XChangeProperty(d, win, XInternAtom(d, "_NET_WM_STATE", False), XA_ATOM, 32,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(state), 2);
    }
    XMapWindow(d, win);
    XSync(d, False);
    return win;
  }
  unsigned long OverrideRedirect(int x, int y, int w, int h) {
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = 0xFFFFE0;
    const Window win = XCreateWindow(d, Root(d), x, y, static_cast<unsigned>(w),
                                     static_cast<unsigned>(h), 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
    XMapRaised(d, win);
    XSync(d, False);
    return win;
  }
  // Where a shown window lies, in root coordinates; empty when not shown.
  Rect OnRoot(unsigned long win) {
    Window child = 0;
    int x = 0, y = 0;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, win, &a) || a.map_state != IsViewable) return {};
    XTranslateCoordinates(d, win, Root(d), 0, 0, &x, &y, &child);
    return {x, y, x + a.width, y + a.height};
  }
  // Where the window manager put it, frame included, in root coordinates.
  bool At(unsigned long win, int x, int y, int w, int h) {
    return OnRoot(win) == Rect{x, y, x + w, y + h};
  }
  void Unmap(unsigned long win) {
    XUnmapWindow(d, win);
    XSync(d, False);
  }
  // A panel along the bottom edge that reserves its strip (a strut) and is
  // see-through (an ARGB visual, depth 32), as a compositing desktop's
  // panel is: it never counts as cover. 0 when the server has no such
  // visual.
  unsigned long TranslucentDock(int height) {
    XVisualInfo v{};
    if (!XMatchVisualInfo(d, DefaultScreen(d), 32, TrueColor, &v)) return 0;
    const int w = DisplayWidth(d, DefaultScreen(d)), h = DisplayHeight(d, DefaultScreen(d));
    XSetWindowAttributes a{};
    a.colormap = XCreateColormap(d, Root(d), v.visual, AllocNone);
    a.background_pixel = 0x80202020;
    a.border_pixel = 0;
    const Window win = XCreateWindow(d, Root(d), 0, h - height, static_cast<unsigned>(w),
                                     static_cast<unsigned>(height), 0, 32, InputOutput, v.visual,
                                     CWColormap | CWBackPixel | CWBorderPixel, &a);
    const Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(d, win, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&type), 1);
    // left, right, top, bottom, then each edge's start and end.
    const long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, w - 1};
    XChangeProperty(d, win, XInternAtom(d, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 12);
    XChangeProperty(d, win, XInternAtom(d, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 4);
    XMapWindow(d, win);
    XSync(d, False);
    return win;
  }
  // The window manager's _NET_WORKAREA of the first desktop, as x, y, w, h.
  std::vector<long> WorkArea() {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> area;
    if (XGetWindowProperty(d, Root(d), XInternAtom(d, "_NET_WORKAREA", False), 0, 4, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && format == 32 && count >= 4)
      area.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + 4);
    if (data) XFree(data);
    return area;
  }
  // The top-level window (a frame, or the window itself) that holds win.
  unsigned long TopLevelOf(unsigned long win) {
    for (;;) {
      Window root = 0, parent = 0, *children = nullptr;
      unsigned n = 0;
      if (!XQueryTree(d, win, &root, &parent, &children, &n)) return 0;
      if (children) XFree(children);
      if (parent == root) return win;
      win = parent;
    }
  }
};

// A moving picture and a tone whose pitch rises with the clip's time (300 Hz
// and 40 Hz a second more), long enough to outlast a test; x264's key frame
// distance (10 s).
std::string MovingWithRisingToneClip() {
  return Clip("moving-rising-320x240.mp4",
              "-f lavfi -i testsrc2=s=320x240:r=25:d=20 -f lavfi -i "
              "'aevalsrc=0.5*sin(2*PI*(300*t+20*t*t)):s=48000:d=20' "
              "-pix_fmt yuv420p -c:v libx264 -c:a aac -shortest");
}
// Square: on a work area wider than high it overhangs the top and bottom.
std::string MovingSquareSilentClip() {
  return Clip("moving-silent-240x240.mp4",
              "-f lavfi -i testsrc2=s=240x240:r=25:d=20 -pix_fmt yuv420p -c:v libx264");
}
std::string MovingSilentClip() {
  return Clip("moving-silent-320x240.mp4",
              "-f lavfi -i testsrc2=s=320x240:r=25:d=20 -pix_fmt yuv420p -c:v libx264");
}

class LinuxCover : public testing::Test {
 protected:
  void Start(const std::string& clip, bool onTheDesktop = true, const std::string& ao = "null") {
    ASSERT_TRUE(wm_.Running()) << "openbox did not start";
    session_ = std::make_unique<Session>([&](Session& s) {
      s.Context().mpvOptions = {{"ao", ao}, {"input-ipc-server", ipcPath_}};
    });
    if (onTheDesktop) {
      ASSERT_TRUE(session_->PlayOnTheDesktop(clip));
    } else {
      session_->ClickCheckBox();
      session_->AddFiles({clip});
      ASSERT_TRUE(WaitForEvent("state 3"));
    }
    ASSERT_EQ(ipc_.Get("pause"), "false");
  }
  Session& S() { return *session_; }
  bool WaitForMpv(const std::string& property, const std::string& value) {
    return S().WaitFor([&] { return ipc_.Get(property) == value; }, seconds(5));
  }
  bool WaitForEvent(const std::string& line, std::size_t count = 1) {
    return S().WaitFor([&] { return S().CountEvent(line) >= count; }, seconds(5));
  }
  // The clip goes on for a while, still held or still playing.
  void Settle() { S().Pump(milliseconds(300)); }
  // True when the program saw a pause it did not make.
  bool ProgramSawAPause() const { return session_->CountEvent("state 2") > pausesMade_; }

  Openbox wm_;
  Covers covers_;
  std::string ipcPath_ = IpcPath();
  MpvIpc ipc_{ipcPath_};
  std::unique_ptr<Session> session_;
  std::size_t pausesMade_ = 0;
};

int ScreenWidth(Display* d) { return DisplayWidth(d, DefaultScreen(d)); }
int ScreenHeight(Display* d) { return DisplayHeight(d, DefaultScreen(d)); }

TEST_F(LinuxCover, MaximisedWindowPausesASilentClipAndUnmappingItBringsThePictureBack) {
  Start(MovingSilentClip());
  const unsigned long cover = covers_.Managed(0, 0, 200, 200, true);
  ASSERT_TRUE(WaitForEvent("mpv held"));
  EXPECT_TRUE(WaitForMpv("pause", "true"));
  EXPECT_EQ(S().Form().WindowsMediaPlayer1->PlayState(), 3) << "the program's view stays";
  const std::string heldAt = ipc_.Get("time-pos");
  Settle();
  EXPECT_EQ(ipc_.Get("time-pos"), heldAt) << "no frame is decoded while covered";
  EXPECT_FALSE(ProgramSawAPause());

  const QImage covered = S().Screenshot();
  covers_.Unmap(cover);
  ASSERT_TRUE(WaitForEvent("mpv released"));
  EXPECT_TRUE(WaitForMpv("pause", "false"));
  EXPECT_TRUE(S().WaitFor([&] { return S().Screenshot() != covered; }, seconds(2)))
      << "the picture shows again";
  EXPECT_FALSE(ProgramSawAPause());
}

TEST_F(LinuxCover, OneColumnLeftFreeKeepsPlayingAndATooltipThereDoesNotCount) {
  Start(MovingSilentClip());
  Display* d = covers_.d;
  const int w = ScreenWidth(d), h = ScreenHeight(d);
  const unsigned long left = covers_.Managed(0, 0, w - 1, h);
  ASSERT_TRUE(S().WaitFor([&] { return covers_.At(left, 0, 0, w - 1, h); }, seconds(5)));
  const unsigned long tooltip = covers_.OverrideRedirect(w - 1, 0, 1, h / 2);
  const unsigned long tooltip2 = covers_.OverrideRedirect(w - 1, h / 2, 1, h - h / 2);
  Settle();
  EXPECT_EQ(S().CountEvent("mpv held"), 0u) << "one pixel column shows the picture";
  EXPECT_EQ(ipc_.Get("pause"), "false");

  // The column closed by a second managed window: now it is covered.
  const unsigned long right = covers_.Managed(w - 100, 0, 100, h);
  ASSERT_TRUE(S().WaitFor([&] { return covers_.At(right, w - 100, 0, 100, h); }, seconds(5)));
  EXPECT_TRUE(WaitForEvent("mpv held")) << "two windows together cover it";
  EXPECT_TRUE(WaitForMpv("pause", "true"));
  covers_.Unmap(right);
  EXPECT_TRUE(WaitForEvent("mpv released"));
  EXPECT_TRUE(WaitForMpv("pause", "false"));
  covers_.Unmap(tooltip);
  covers_.Unmap(tooltip2);
  EXPECT_FALSE(ProgramSawAPause());
}

// On the desktop only the work area counts: the strip a panel reserves lies
// outside it, and a see-through panel there leaves the picture under it
// seen but never counts as cover. A window filling the work area covers
// the picture; one that leaves a column of it free does not.
TEST_F(LinuxCover, OnTheDesktopAWindowFillingTheWorkAreaCoversItBesideATranslucentPanel) {
  Start(MovingSquareSilentClip());
  Display* d = covers_.d;
  const int w = ScreenWidth(d), h = ScreenHeight(d), panel = 40;
  const unsigned long dock = covers_.TranslucentDock(panel);
  if (!dock) GTEST_SKIP() << "no 32-bit visual";
  const std::vector<long> workArea{0, 0, w, h - panel};
  ASSERT_TRUE(S().WaitFor([&] { return covers_.WorkArea() == workArea; }, seconds(5)))
      << "openbox takes the panel's strip out of the work area";
  XWindowAttributes frame{};
  ASSERT_TRUE(XGetWindowAttributes(d, covers_.TopLevelOf(dock), &frame));
  ASSERT_EQ(frame.depth, 32) << "the panel's frame is see-through too";
  // The square picture, placed to cover the work area, overhangs it into
  // the panel's strip.
  const Geometry picture = GeometryOf(d, S().PlayerWindow());
  ASSERT_GT(picture.y + static_cast<int>(picture.height), h - panel);

  const unsigned long column = covers_.Managed(0, 0, w - 1, h - panel);
  ASSERT_TRUE(
      S().WaitFor([&] { return covers_.At(column, 0, 0, w - 1, h - panel); }, seconds(5)));
  Settle();
  EXPECT_EQ(S().CountEvent("mpv held"), 0u) << "one column of the work area shows the picture";

  const unsigned long maximised = covers_.Managed(0, 0, 200, 200, true);
  ASSERT_TRUE(S().WaitFor([&] { return covers_.At(maximised, 0, 0, w, h - panel); }, seconds(5)));
  EXPECT_TRUE(WaitForEvent("mpv held")) << "nothing of the work area shows it";
  EXPECT_TRUE(WaitForMpv("pause", "true"));
  covers_.Unmap(maximised);
  EXPECT_TRUE(WaitForEvent("mpv released")) << "the column shows it again";
  EXPECT_TRUE(WaitForMpv("pause", "false"));
  EXPECT_FALSE(ProgramSawAPause());

  // The panel gone, openbox gives the strip back.
  XDestroyWindow(d, dock);
  XSync(d, False);
  EXPECT_TRUE(S().WaitFor([&] { return covers_.WorkArea() == std::vector<long>{0, 0, w, h}; },
                          seconds(5)));
}

TEST_F(LinuxCover, TwoHalvesCoverTogetherAndMovingOneAwayUncovers) {
  Start(MovingSilentClip());
  Display* d = covers_.d;
  const int w = ScreenWidth(d), h = ScreenHeight(d);
  const unsigned long top = covers_.Managed(0, 0, w, h / 2);
  const unsigned long bottom = covers_.Managed(0, h / 2, w, h - h / 2);
  ASSERT_TRUE(S().WaitFor([&] { return covers_.At(bottom, 0, h / 2, w, h - h / 2); }, seconds(5)));
  EXPECT_TRUE(WaitForEvent("mpv held"));
  // Dragged one row down: the row between shows the picture.
  XMoveWindow(d, top, 0, 1);
  XSync(d, False);
  EXPECT_TRUE(WaitForEvent("mpv released"));
  XMoveWindow(d, top, 0, 0);
  XSync(d, False);
  EXPECT_TRUE(WaitForEvent("mpv held", 2));
  EXPECT_FALSE(ProgramSawAPause());
}

// A compositing manager may keep a minimised window's frame mapped (for its
// thumbnails) and draw nothing of it: the client's _NET_WM_STATE_HIDDEN is
// what tells. openbox unmaps the frame instead, and leaves alone a state
// the client writes itself, so the client's own write stands in for such a
// manager here.
TEST_F(LinuxCover, AWindowTheManagerMarksHiddenDoesNotCoverWhileItsFrameStaysMapped) {
  Start(MovingSilentClip());
  Display* d = covers_.d;
  const unsigned long cover = covers_.Managed(0, 0, 200, 200, true);
  ASSERT_TRUE(WaitForEvent("mpv held"));
  const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
  const auto setState = [&](std::initializer_list<const char*> names) {
    std::vector<Atom> atoms;
    for (const char* n : names) atoms.push_back(XInternAtom(d, n, False));
    XChangeProperty(d, cover, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()),
                    static_cast<int>(atoms.size()));
    XSync(d, False);
  };
  setState({"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ",
            "_NET_WM_STATE_HIDDEN"});
  EXPECT_TRUE(WaitForEvent("mpv released")) << "a hidden client covers nothing";
  XWindowAttributes a{};
  ASSERT_TRUE(XGetWindowAttributes(d, cover, &a));
  EXPECT_EQ(a.map_state, IsViewable) << "its frame is still mapped over the picture";
  EXPECT_TRUE(WaitForMpv("pause", "false"));
  // Shown again (the manager's un-minimise): it covers again.
  setState({"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"});
  EXPECT_TRUE(WaitForEvent("mpv held", 2));
  EXPECT_FALSE(ProgramSawAPause());
}

// Played through a real sound server and recorded from its monitor: over a
// cover and an uncover the sound neither stops (no silence over 20 ms) nor
// skips (the tone's pitch, which rises with the clip's time, goes on with
// the recording's own time), mpv's video track stays, and the picture moves
// again at once once seen.
TEST_F(LinuxCover, ClipWithSoundKeepsItsSoundWholeOverCoverAndUncover) {
  SoundServer server;
  ASSERT_TRUE(server.Ok()) << "no PulseAudio server";
  Recorder recorder;
  ASSERT_TRUE(recorder.Ok()) << "parec did not start";
  Start(MovingWithRisingToneClip(), true, "pulse");
  const std::string track = ipc_.Get("vid");
  ASSERT_NE(track, "false");
  S().Pump(milliseconds(1000));  // the sound under way before the cover

  const double coveredAt = recorder.Now();
  const unsigned long cover = covers_.Managed(0, 0, 200, 200, true);
  ASSERT_TRUE(WaitForEvent("mpv unseen"));
  S().Pump(milliseconds(1500));
  EXPECT_EQ(ipc_.Get("vid"), track) << "the video track stays";
  EXPECT_EQ(ipc_.Get("pause"), "false");
  EXPECT_FALSE(ProgramSawAPause());

  const QImage covered = S().Screenshot();
  const double uncoveredAt = recorder.Now();
  covers_.Unmap(cover);
  ASSERT_TRUE(WaitForEvent("mpv seen"));
  // Two screenshots apart once the cover is gone: the picture moves.
  QImage first;
  EXPECT_TRUE(S().WaitFor(
      [&] {
        const QImage now = S().Screenshot();
        if (now == covered) return false;
        if (first.isNull()) first = now;
        return now != first;
      },
      seconds(1)))
      << "the picture moves again";
  S().Pump(milliseconds(1000));
  // At its full size again: the clip's colours fill the screen, not the
  // black around a picture drawn small.
  const QImage after = S().Screenshot();
  int dark = 0, all = 0;
  for (int y = 0; y < after.height(); y += 16)
    for (int x = 0; x < after.width(); x += 16, ++all) dark += qGray(after.pixel(x, y)) < 16;
  EXPECT_LT(dark, all / 4) << "the picture is drawn at its size again";
  const Recording r = recorder.Stop();
  EXPECT_FALSE(ProgramSawAPause());

  // Where in the clip the sound is, from its pitch.
  const auto position = [&](double at) { return (r.FrequencyAt(at) - 300) / 40; };
  // What was heard, for a failure's message.
  std::string heardWhen = "cover at " + std::to_string(coveredAt) + " s, uncover at " +
                          std::to_string(uncoveredAt) + " s; silences:";
  for (const auto& gap : r.Silences(0, r.Seconds()))
    heardWhen += " " + std::to_string(gap.at) + " s " + std::to_string(int(gap.ms)) + " ms,";
  heardWhen += " the clip's time each 0.5 s:";
  for (double at = 0.5; at < r.Seconds(); at += 0.5) heardWhen += " " + std::to_string(position(at));
  SCOPED_TRACE(heardWhen);
  EXPECT_LT(std::abs(r.Seconds() - r.wallSeconds), 0.1) << "the recording lost no samples";
  const double heard = r.FirstSound();
  ASSERT_GE(heard, 0) << "nothing was heard";
  ASSERT_LT(heard, coveredAt - 0.6) << "the sound began before the cover";
  const double end = r.LastSound();
  ASSERT_GT(end, uncoveredAt + 0.8) << "the sound went on after the uncover";
  EXPECT_LE(r.LongestSilenceMs(coveredAt - 0.5, coveredAt + 1), 20) << "at the cover";
  EXPECT_LE(r.LongestSilenceMs(coveredAt + 1, uncoveredAt), 20) << "while covered";
  EXPECT_LE(r.LongestSilenceMs(uncoveredAt, end - 0.05), 20) << "at the uncover";
  // The sound went on at the clip's pace from before the cover to the end.
  const double from = coveredAt - 0.5, to = end - 0.3;
  EXPECT_NEAR(position(to) - position(from), to - from, 0.25)
      << "the sound went on by as much as the time did";
}

TEST_F(LinuxCover, UsersOwnPauseIsKeptOverCoverAndUncover) {
  Start(MovingSilentClip());
  S().Control<QToolButton>("SpeedButton1")->click();
  ASSERT_TRUE(WaitForEvent("state 2"));
  pausesMade_ = S().CountEvent("state 2");
  const unsigned long cover = covers_.Managed(0, 0, 200, 200, true);
  ASSERT_TRUE(WaitForEvent("mpv held"));
  covers_.Unmap(cover);
  ASSERT_TRUE(WaitForEvent("mpv released"));
  Settle();
  EXPECT_EQ(ipc_.Get("pause"), "true") << "the uncover leaves the user's pause";
  EXPECT_EQ(S().CountEvent("state 3"), 1u);

  // Played again while covered: the program sees it play, mpv stays
  // held until the picture shows.
  covers_.Managed(0, 0, 200, 200, true);
  ASSERT_TRUE(WaitForEvent("mpv held", 2));
  S().Control<QToolButton>("SpeedButton1")->click();
  EXPECT_TRUE(WaitForEvent("state 3", 2));
  EXPECT_EQ(ipc_.Get("pause"), "true");
}

TEST_F(LinuxCover, InTheWindowMinimisingTheMainWindowPausesAndRestoringResumes) {
  Start(MovingSilentClip(), false);
  ASSERT_FALSE(S().Form().DesktopChanged());
  Settle();
  EXPECT_EQ(S().CountEvent("mpv held"), 0u);
  S().Window()->showMinimized();
  EXPECT_TRUE(WaitForEvent("mpv held"));
  EXPECT_TRUE(WaitForMpv("pause", "true"));
  S().Window()->showNormal();
  EXPECT_TRUE(WaitForEvent("mpv released"));
  EXPECT_TRUE(WaitForMpv("pause", "false"));
  EXPECT_FALSE(ProgramSawAPause());
}

TEST_F(LinuxCover, ScreenSaverOnPausesAndOffResumes) {
  Start(MovingSilentClip());
  ASSERT_EQ(std::system("xset s activate"), 0);
  EXPECT_TRUE(WaitForEvent("mpv held"));
  EXPECT_TRUE(WaitForMpv("pause", "true"));
  ASSERT_EQ(std::system("xset s reset"), 0);
  EXPECT_TRUE(WaitForEvent("mpv released"));
  EXPECT_TRUE(WaitForMpv("pause", "false"));
  EXPECT_FALSE(ProgramSawAPause());
}

// In the window mode the picture counts on each monitor it lies on: with
// the main window across two, a cover over its part on one leaves it seen
// on the other, and a part in a gap between monitors is seen by no one.
// Each case sets its monitors, then covers full-height strips of the screen
// (from, to) with managed windows.
struct MonitorCase {
  const char* name;
  std::vector<MonitorSpec> monitors;  // none: the whole screen counts
  std::vector<std::pair<int, int>> strips;
  bool unseen;
};

TEST_F(LinuxCover, InTheWindowThePictureCountsOnEachMonitorItLiesOn) {
  Display* d = covers_.d;
  ASSERT_EQ(ScreenWidth(d), 1280);
  const int h = ScreenHeight(d);
  const auto left = [](int w) { return MonitorSpec{"deskloop-left", 0, 0, w, 1024, true, true}; };
  const auto right = [](int x) { return MonitorSpec{"deskloop-right", x, 0, 1280 - x, 1024}; };
  const std::vector<MonitorCase> cases{
      {"side by side, the left part covered", {left(640), right(640)}, {{0, 640}}, false},
      {"side by side, both parts covered", {left(640), right(640)}, {{0, 640}, {640, 1280}}, true},
      {"a gap between, both monitors' parts covered",
       {left(600), right(680)}, {{0, 600}, {680, 1280}}, true},
      {"a gap between, one column of the right part free",
       {left(600), right(680)}, {{0, 600}, {681, 1280}}, false},
      {"a gap between, the left part covered", {left(600), right(680)}, {{0, 600}}, false},
      {"no monitors set: the gap shows on the screen", {}, {{0, 600}, {680, 1280}}, false},
  };
  Start(MovingSilentClip(), false);
  // The main window moved so that the picture's middle lies at x 640.
  QWidget* main = S().Window();
  Rect picture = covers_.OnRoot(S().PlayerWindow());
  ASSERT_GT(picture.right - picture.left, 160);
  main->move(main->x() + 640 - (picture.left + picture.right) / 2, main->y());
  const auto straddles = [&] {
    picture = covers_.OnRoot(S().PlayerWindow());
    return picture.left < 590 && picture.right > 690;
  };
  ASSERT_TRUE(S().WaitFor(straddles, seconds(5)));

  for (const MonitorCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetMonitors monitors(c.monitors);
    ASSERT_TRUE(monitors.Ok()) << "xrandr --setmonitor failed";
    const std::size_t held = S().CountEvent("mpv held"), released = S().CountEvent("mpv released");
    std::vector<unsigned long> windows;
    for (const auto& [from, to] : c.strips) {
      const unsigned long strip = covers_.Managed(from, 0, to - from, h);
      windows.push_back(strip);
      ASSERT_TRUE(S().WaitFor([&] { return covers_.At(strip, from, 0, to - from, h); }, seconds(5)));
    }
    ASSERT_TRUE(straddles()) << "the main window stays where it was";
    if (c.unseen) {
      EXPECT_TRUE(WaitForEvent("mpv held", held + 1));
      EXPECT_TRUE(WaitForMpv("pause", "true"));
    } else {
      Settle();
      EXPECT_EQ(S().CountEvent("mpv held"), held);
      EXPECT_EQ(ipc_.Get("pause"), "false");
    }
    for (unsigned long w : windows) XDestroyWindow(d, w);
    XSync(d, False);
    if (c.unseen) {
      EXPECT_TRUE(WaitForEvent("mpv released", released + 1));
    }
  }
  EXPECT_FALSE(ProgramSawAPause());
}

// The screen's size is followed as it changes: a window that covered the
// whole of the screen the program started on covers only part of it once
// the screen grows. On the desktop the picture, placed again over the
// larger screen, shows around it; in the window, the part of the picture
// that lay beyond the smaller screen's edge now shows. Parameter: on the
// desktop.
class LinuxCoverScreenGrows : public LinuxCover, public testing::WithParamInterface<bool> {};

TEST_P(LinuxCoverScreenGrows, AWindowThatCoveredTheScreenNoLongerCovers) {
  struct Restore {
    ~Restore() { SetScreenSize(1280, 1024); }
  } restore;
  ASSERT_TRUE(SetScreenSize(800, 600));
  Start(MovingSilentClip(), GetParam());
  if (!GetParam()) {
    // The main window across the small screen's right edge.
    QWidget* main = S().Window();
    const Rect picture = covers_.OnRoot(S().PlayerWindow());
    ASSERT_GT(picture.right - picture.left, 100);
    main->move(main->x() + 750 - picture.left, main->y());
    ASSERT_TRUE(S().WaitFor(
        [&] {
          const Rect now = covers_.OnRoot(S().PlayerWindow());
          return now.left < 800 && now.right > 850;
        },
        seconds(5)));
  }
  const unsigned long cover = covers_.Managed(0, 0, 800, 600);
  ASSERT_TRUE(S().WaitFor([&] { return covers_.At(cover, 0, 0, 800, 600); }, seconds(5)));
  ASSERT_TRUE(WaitForEvent("mpv held")) << "what lies beyond the screen shows nowhere";

  ASSERT_TRUE(SetScreenSize(1280, 1024));
  EXPECT_TRUE(WaitForEvent("mpv released")) << "the cover is held to the old screen's size";
  EXPECT_TRUE(WaitForMpv("pause", "false"));
  ASSERT_TRUE(covers_.At(cover, 0, 0, 800, 600));
  ASSERT_TRUE(SetScreenSize(800, 600));
  EXPECT_TRUE(WaitForEvent("mpv held", 2)) << "the smaller screen is wholly covered again";
  EXPECT_FALSE(ProgramSawAPause());
}

INSTANTIATE_TEST_SUITE_P(Where, LinuxCoverScreenGrows, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "OnTheDesktop" : "InTheWindow";
                         });

}  // namespace
}  // namespace deskloop::linux_tests
