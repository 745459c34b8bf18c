// Whatever ends the program while its video is on the desktop, the root's
// wallpaper is back within a second, and the next run saves and restores
// the real one: SIGKILL (to the program or its whole process group), a
// segmentation fault and a broken X connection, each followed by a run that
// blanks and closes. The signals of a log-out, Ctrl-C and a closed terminal
// close the window, so the program restores the desktop itself; a second
// one during a close that hangs ends it, and the guardian restores.
// The guardian itself ends when its X server has gone, and soon after a
// SIGTERM, and never keeps the program's output open.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "tests/linux/child_process.h"
#include "tests/linux/own_x_server.h"
#include "tests/linux/session.h"
#include "tests/linux/x_fixture.h"

// Xlib last: its macros clash with Qt's and the program's names.
#include <X11/Xlib.h>

namespace deskloop::linux_tests {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The root as another client finds it: a patterned wallpaper in both
// properties, on a connection of the test's own.
class RootWatch {
 public:
  RootWatch() : d_(XOpenDisplay(nullptr)) {
    ClearWorkArea(d_);
    wallpaper_ = SetRootPixmap(d_, true, true);
    pixels_ = RootPixels(d_);
  }
  ~RootWatch() { XCloseDisplay(d_); }
  _XDisplay* Display() { return d_; }
  bool Blanked() {
    return !RootPixmapProperty(d_, "_XROOTPMAP_ID") &&
           RootPixmapProperty(d_, "ESETROOT_PMAP_ID") == wallpaper_;
  }
  bool AsBefore() {
    return RootPixmapProperty(d_, "_XROOTPMAP_ID") == wallpaper_ &&
           RootPixmapProperty(d_, "ESETROOT_PMAP_ID") == wallpaper_ && RootPixels(d_) == pixels_;
  }
  // Waits up to timeout for the root to be as before.
  bool BackWithin(milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (AsBefore()) return true;
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(milliseconds(20));
    }
  }

 private:
  _XDisplay* d_;
  unsigned long wallpaper_ = 0;
  std::vector<std::uint32_t> pixels_;
};

// A new run blanks the desktop as it finds it and puts it back on closing.
void RunThatBlanksAndRestores(RootWatch& root) {
  ChildProcess again({"close", Green640Clip()});
  ASSERT_TRUE(again.WaitForLine("blanked", seconds(30))) << again.Output();
  ASSERT_TRUE(again.WaitForLine("closed", seconds(10))) << again.Output();
  const int status = again.Wait(seconds(10));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(root.AsBefore()) << "the second run took the blank desktop for the user's";
}

struct Death {
  const char* name;
  const char* mode;
  int signal;  // sent by the test; 0: the program dies by itself
  bool toTheGroup = false;  // sent to the whole process group, as a terminal ends its job
};
void PrintTo(const Death& d, std::ostream* os) { *os << d.name; }

class LinuxCrash : public testing::TestWithParam<Death> {};

TEST_P(LinuxCrash, WallpaperIsBackWithinASecondAndTheNextRunSavesTheRealOne) {
  const Death& death = GetParam();
  RootWatch root;
  {
    ChildProcess program({death.mode, Green640Clip()});
    ASSERT_TRUE(program.WaitForLine("blanked", seconds(30))) << program.Output();
    // A program that dies by itself may be gone, and the wallpaper back,
    // before the test looks.
    if (death.signal) {
      EXPECT_TRUE(root.Blanked());
    }
    if (death.signal && death.toTheGroup)
      program.SignalGroup(death.signal);
    else if (death.signal)
      program.Signal(death.signal);
    const int status = program.Wait(seconds(15));
    ASSERT_NE(status, -1) << "the program did not end";
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "it died, not closed";
    EXPECT_TRUE(root.BackWithin(milliseconds(1000))) << "the guardian did not put it back";
  }
  RunThatBlanksAndRestores(root);
}

INSTANTIATE_TEST_SUITE_P(
    Deaths, LinuxCrash,
    testing::Values(Death{"Sigkill", "wait", SIGKILL},
                    Death{"SigkillToTheProcessGroup", "wait", SIGKILL, true},
                    Death{"SegmentationFault", "segv", 0},
                    Death{"BrokenXConnection", "xio", 0}),
    [](const testing::TestParamInfo<Death>& info) { return std::string(info.param.name); });

class LinuxClosingSignal : public testing::TestWithParam<int> {};

TEST_P(LinuxClosingSignal, ClosesTheWindowAndTheProgramRestoresTheDesktop) {
  RootWatch root;
  ChildProcess program({"run", Green640Clip()});
  ASSERT_TRUE(program.WaitForLine("blanked", seconds(30))) << program.Output();
  EXPECT_TRUE(root.Blanked());
  program.Signal(GetParam());
  EXPECT_TRUE(program.WaitForLine("closed", seconds(10))) << "the loop did not end";
  const int status = program.Wait(seconds(10));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(root.AsBefore());
}

// A close that hangs (here the X server is grabbed by another client, so
// the program's restore waits for it): a second signal ends the program at
// once, and the guardian puts the wallpaper back when the server answers.
TEST_P(LinuxClosingSignal, ASecondSignalDuringAHangingCloseEndsTheProgram) {
  RootWatch root;
  ChildProcess program({"run", Green640Clip()});
  ASSERT_TRUE(program.WaitForLine("blanked", seconds(30))) << program.Output();
  XGrabServer(root.Display());
  XSync(root.Display(), False);
  program.Signal(GetParam());
  std::this_thread::sleep_for(milliseconds(300));
  program.Signal(GetParam());
  const int status = program.Wait(seconds(2));
  XUngrabServer(root.Display());
  XSync(root.Display(), False);
  ASSERT_NE(status, -1) << "the second signal was swallowed";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam()) << status;
  EXPECT_TRUE(root.BackWithin(milliseconds(1000))) << "the guardian did not put it back";
}

INSTANTIATE_TEST_SUITE_P(Signals, LinuxClosingSignal, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

// The server gone (a log-out, a crash), the guardian has nothing left to
// restore and ends, whatever became of the program: here it is stopped, so
// only the guardian's own watch can tell.
TEST(LinuxGuardian, EndsWhenItsXServerHasGone) {
  OwnXServer server;
  ASSERT_TRUE(server.Started());
  ChildProcess program({"wait", Green640Clip()});
  ASSERT_TRUE(program.WaitForLine("blanked", seconds(30))) << program.Output();
  const pid_t guardian = GuardianOf(program);
  ASSERT_GT(guardian, 0);
  program.Signal(SIGSTOP);
  server.Kill();
  EXPECT_TRUE(EndsWithin(guardian, milliseconds(2000))) << "the guardian outlived its server";
}

// SIGTERM, as a log-out or a session manager sends it to every process:
// the guardian waits a moment for the program, which is told the same,
// restores if it died meanwhile, and ends either way.
struct Termination {
  const char* name;
  bool programKilled;  // killed right after; otherwise it closes by itself later
};
void PrintTo(const Termination& t, std::ostream* os) { *os << t.name; }

class LinuxGuardianTerminated : public testing::TestWithParam<Termination> {};

TEST_P(LinuxGuardianTerminated, EndsAndTheWallpaperComesBack) {
  RootWatch root;
  ChildProcess program({"run", Green640Clip()});
  ASSERT_TRUE(program.WaitForLine("blanked", seconds(30))) << program.Output();
  const pid_t guardian = GuardianOf(program);
  ASSERT_GT(guardian, 0);
  kill(guardian, SIGTERM);
  if (GetParam().programKilled) {
    program.Signal(SIGKILL);
    ASSERT_NE(program.Wait(seconds(5)), -1);
    EXPECT_TRUE(root.BackWithin(milliseconds(1000))) << "the guardian did not put it back";
    EXPECT_TRUE(EndsWithin(guardian, milliseconds(1000)));
  } else {
    EXPECT_TRUE(EndsWithin(guardian, milliseconds(4000))) << "SIGTERM did not end the guardian";
    EXPECT_TRUE(root.Blanked()) << "the guardian restored under the running program";
    program.Signal(SIGTERM);
    ASSERT_TRUE(program.WaitForLine("closed", seconds(10))) << program.Output();
    EXPECT_NE(program.Wait(seconds(10)), -1);
    EXPECT_TRUE(root.AsBefore());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminations, LinuxGuardianTerminated,
    testing::Values(Termination{"ThenTheProgramIsKilled", true},
                    Termination{"WhileTheProgramRuns", false}),
    [](const testing::TestParamInfo<Termination>& info) { return std::string(info.param.name); });

// The program's output ends with the program, even while its guardian
// still restores (here it waits for a grabbed server).
TEST(LinuxGuardian, KeepsNoneOfTheProgramsOutputOpen) {
  RootWatch root;
  ChildProcess program({"wait", Green640Clip()});
  ASSERT_TRUE(program.WaitForLine("blanked", seconds(30))) << program.Output();
  XGrabServer(root.Display());
  XSync(root.Display(), False);
  program.Signal(SIGKILL);
  EXPECT_TRUE(program.OutputEnds(milliseconds(1000))) << "the guardian holds the program's output";
  XUngrabServer(root.Display());
  XSync(root.Display(), False);
  EXPECT_TRUE(root.BackWithin(milliseconds(1000))) << "the guardian did not put it back";
}

}  // namespace
}  // namespace deskloop::linux_tests
