// What a user's ordinary session does: the user's own locale, a real sound
// server (tests/linux/with_pulse.sh), a list that mixes video and sound, a
// later start handing a file over while it plays, a program started with
// its standard streams closed. Each must leave the program playing, with
// every descriptor still its holder's.
#include <gtest/gtest.h>

#include <QColor>
#include <QLocale>
#include <QPushButton>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "platform/linux/single_instance.h"
#include "tests/linux/mpv_ipc.h"
#include "tests/linux/private_runtime.h"
#include "tests/linux/session.h"
#include "tests/linux/x_fixture.h"

// Xlib last: its macros clash with Qt's and the program's names.
#include <X11/Xlib.h>

extern char** environ;

namespace deskloop::linux_tests {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
namespace fs = std::filesystem;


// The real program with these arguments; closed: descriptors closed in it
// before it starts.
pid_t StartProgram(const std::vector<std::string>& arguments, const std::vector<int>& closed = {}) {
  std::vector<std::string> all{DESKLOOP_PROGRAM};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : closed) posix_spawn_file_actions_addclose(&actions, fd);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, DESKLOOP_PROGRAM, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

// The program's exit status, the loop pumped meanwhile; -1 at the timeout.
int WaitForExit(Session& s, pid_t pid, milliseconds timeout) {
  int status = -1;
  if (!s.WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeout)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What fd 0 is: the same file, or another that took its number.
struct Descriptor {
  dev_t device = 0;
  ino_t inode = 0;
  bool open = false;
  bool operator==(const Descriptor&) const = default;
};

Descriptor StandardInput() {
  struct stat st{};
  if (fstat(0, &st) != 0) return {};
  return {st.st_dev, st.st_ino, true};
}

std::string LinkOf(pid_t pid, int fd) {
  std::error_code e;
  return fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), e)
      .string();
}

// A copy of a clip under another name, so that its url is its own.
std::string CopyOf(const std::string& clip, const fs::path& folder, const std::string& name) {
  fs::create_directories(folder);
  const fs::path copy = folder / name;
  fs::copy_file(clip, copy, fs::copy_options::overwrite_existing);
  return copy.string();
}

std::string Blue240() {
  return Clip("blue-240x180.mp4",
              "-f lavfi -i color=c=blue:s=240x180:r=25:d=1 -pix_fmt yuv420p -c:v libx264");
}

// A test program's fd 0 as the terminal leaves it: open, on what the test
// was given or on /dev/null, as the program keeps it when started without.
void HoldStandardInput() {
  if (fcntl(0, F_GETFD) == -1) open("/dev/null", O_RDONLY);
}

// The sound goes to a sound server, as in a user's session: the test runs
// under tests/linux/with_pulse.sh.
bool UnderSoundServer() {
  const char* server = std::getenv("PULSE_SERVER");
  return server && *server;
}

class MixedList : public testing::TestWithParam<bool> {};

// A video, a file with sound only, another video: the output is set up
// anew at each video after the sound, and a later start hands over a file
// while the list plays. The list plays through twice; fd 0 is the one the
// program started with all along, and the program lives on.
TEST_P(MixedList, PlaysThroughTwiceAndKeepsItsDescriptors) {
  const bool onDesktop = GetParam();
  ASSERT_TRUE(UnderSoundServer()) << "run under tests/linux/with_pulse.sh";
  HoldStandardInput();
  const Descriptor input = StandardInput();
  PrivateRuntime runtime;
  const fs::path folder = fs::path(runtime.Folder()) / "clips";
  const std::string first = CopyOf(Red320Clip(), folder, "first.mp4");
  const std::string sound = CopyOf(ToneClip(), folder, "sound.wav");
  const std::string second = CopyOf(Blue240(), folder, "second.mp4");
  const std::string handed = CopyOf(Red320Clip(), folder, "handed.mp4");
  const std::string ipc = IpcPath();
  Session s([&](Session& session) {
    session.Context().mpvOptions.emplace_back("input-ipc-server", ipc);
  });
  linux_platform::LinuxSessionLink link({});
  ASSERT_TRUE(link.Claim());
  ListenForNames(link, s.Form(), s.Plat().application);
  if (!onDesktop) s.ClickCheckBox();

  s.AddFiles({first, sound, second});
  ASSERT_EQ(s.Form().ComboBox1->Count(), 3);
  ASSERT_TRUE(s.WaitFor([&] { return s.CountEvent("url " + sound) >= 1; }, seconds(20)));
  MpvIpc mpv(ipc);
  EXPECT_TRUE(s.WaitFor([&] { return mpv.Get("current-ao") == "pulse"; }, seconds(5)))
      << "the sound did not reach the sound server: " << mpv.Get("current-ao");
  // While the sound plays, a later start hands a file over.
  const pid_t later = StartProgram({handed});
  ASSERT_GT(later, 0);
  EXPECT_EQ(WaitForExit(s, later, seconds(20)), 0);
  ASSERT_TRUE(s.WaitFor([&] { return s.Form().ComboBox1->Count() == 4; }, seconds(5)));
  // Through the list twice after the hand-over, each video opening after
  // the sound: the handed file, first, sound, second, and round again.
  const std::vector<std::string> twice = {
      "url " + handed, "open 13", "state 3", "url " + first,  "url " + sound,
      "url " + second, "open 13", "state 3", "url " + handed, "open 13",
      "state 3",       "url " + first,       "url " + sound,  "url " + second,
      "open 13",       "state 3"};
  EXPECT_TRUE(s.WaitFor([&] { return InOrder(s.Events(), twice); }, seconds(40)))
      << "the list stopped playing";
  EXPECT_EQ(StandardInput(), input) << "fd 0 was closed under its holder, or another took it";
  EXPECT_EQ(s.Form().DesktopChanged(), onDesktop);
  EXPECT_TRUE(s.ErrorBoxes().empty());
  // The X connection is still the program's.
  EXPECT_FALSE(s.Screenshot().isNull());
  s.Close();
}

INSTANTIATE_TEST_SUITE_P(UserSession, MixedList, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("OnTheDesktop")
                                             : std::string("InTheWindow");
                         });

// "クリア" lets the item end and closes it; a later start then hands over
// one file, which plays, and the program lives on.
TEST(UserSession, AFileHandedOverAfterClearingPlays) {
  ASSERT_TRUE(UnderSoundServer()) << "run under tests/linux/with_pulse.sh";
  HoldStandardInput();
  const Descriptor input = StandardInput();
  PrivateRuntime runtime;
  const std::string handed = CopyOf(Green640Clip(), fs::path(runtime.Folder()) / "clips", "g.mp4");
  Session s;
  linux_platform::LinuxSessionLink link({});
  ASSERT_TRUE(link.Claim());
  ListenForNames(link, s.Form(), s.Plat().application);
  s.ClickCheckBox();
  s.AddFiles({Red320Clip()});
  ASSERT_TRUE(s.WaitFor([&] { return s.CountEvent("state 3") >= 1; }, seconds(15)));
  s.Control<QPushButton>("Button2")->click();
  ASSERT_TRUE(s.WaitFor([&] { return s.CountEvent("url ") >= 1; }, seconds(15)));
  s.Pump(milliseconds(300));

  const std::size_t from = s.Events().size();
  const pid_t later = StartProgram({handed});
  ASSERT_GT(later, 0);
  EXPECT_EQ(WaitForExit(s, later, seconds(20)), 0);
  ASSERT_TRUE(s.WaitFor([&] { return InOrder(s.Events(), {"url " + handed, "open 13", "state 3"},
                                             from); },
                        seconds(15)))
      << "the handed file did not play";
  // It plays on, through its end and again.
  ASSERT_TRUE(s.WaitFor([&] { return InOrder(s.Events(), {"url " + handed, "state 8", "url " +
                                             handed, "state 3"}, from); },
                        seconds(15)));
  EXPECT_EQ(StandardInput(), input) << "fd 0 was closed under its holder, or another took it";
  EXPECT_EQ(s.Form().ComboBox1->Count(), 1);
  EXPECT_TRUE(s.ErrorBoxes().empty());
  EXPECT_FALSE(s.Screenshot().isNull());
  s.Close();
}

// The user's locale, as the session sets it: Japanese, and one whose
// decimal separator is a comma. The file plays and shows; numbers are C's
// only, and the rest stays the user's.
class UsersLocale : public testing::TestWithParam<const char*> {};

TEST_P(UsersLocale, TheFilePlaysAndTheLanguageStays) {
  const std::string name = GetParam();
  std::string old;
  if (const char* o = std::getenv("LC_ALL")) old = o;
  ASSERT_NE(std::setlocale(LC_ALL, name.c_str()), nullptr)
      << name << " is missing: tests/linux/run.sh makes it with localedef";
  std::setlocale(LC_ALL, "C");
  setenv("LC_ALL", name.c_str(), 1);
  {
    const std::string ipc = IpcPath();
    Session s([&](Session& session) {
      session.Context().mpvOptions.emplace_back("input-ipc-server", ipc);
    });
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_EQ(std::setlocale(LC_MESSAGES, nullptr), name);
    EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), name);
    EXPECT_EQ(QLocale::system().name().left(2).toStdString(), name.substr(0, 2));
    s.ClickCheckBox();  // in the window, where the test finds the picture
    s.AddFiles({Green640Clip()});
    ASSERT_TRUE(s.WaitFor([&] { return s.CountEvent("state 3") >= 1; }, seconds(15)))
        << (s.ErrorBoxes().empty() ? std::string() : s.ErrorBoxes().front());
    MpvIpc mpv(ipc);
    // A number given to mpv as text reads back as given.
    EXPECT_EQ(mpv.Get("speed"), "1.000000");
    ASSERT_TRUE(s.WaitFor([&] { return std::atof(mpv.Get("time-pos").c_str()) > 0.2; },
                          seconds(5)));
    const Geometry g = GeometryOf(s.Context().display, s.PlayerWindow());
    const QPoint inside = s.Window()->mapToGlobal(QPoint(g.x + static_cast<int>(g.width) / 2,
                                                         g.y + static_cast<int>(g.height) / 2));
    const QColor seen = s.Screenshot().pixelColor(inside);
    EXPECT_TRUE(seen.green() > 180 && seen.red() < 90 && seen.blue() < 90)
        << "the picture is not on the screen: " << seen.name().toStdString();
    EXPECT_TRUE(s.ErrorBoxes().empty());
    s.Close();
  }
  if (old.empty())
    unsetenv("LC_ALL");
  else
    setenv("LC_ALL", old.c_str(), 1);
}

INSTANTIATE_TEST_SUITE_P(UserSession, UsersLocale, testing::Values("ja_JP.UTF-8", "de_DE.UTF-8"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).substr(0, 5);
                         });

// Started with fds 0, 1 and 2 closed, as a launcher may start it: they are
// /dev/null from the start, and stay so while it plays a mixed list and
// takes a file handed over; the program lives on and ends as asked.
TEST(UserSession, StartedWithoutStandardStreamsItKeepsThemOnDevNull) {
  ASSERT_TRUE(UnderSoundServer()) << "run under tests/linux/with_pulse.sh";
  PrivateRuntime runtime;
  _XDisplay* d = XOpenDisplay(nullptr);
  ASSERT_TRUE(d);
  ClearWorkArea(d);
  const unsigned long wallpaper = SetRootPixmap(d, true, true);
  const fs::path folder = fs::path(runtime.Folder()) / "clips";
  const std::string first = CopyOf(Red320Clip(), folder, "first.mp4");
  const std::string sound = CopyOf(ToneClip(), folder, "sound.wav");
  const pid_t program = StartProgram({first, sound}, {0, 1, 2});
  ASSERT_GT(program, 0);
  auto alive = [&] { return waitpid(program, nullptr, WNOHANG) == 0; };
  auto within = [](milliseconds timeout, const auto& done) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(milliseconds(20));
    }
    return true;
  };
  EXPECT_TRUE(within(seconds(30), [&] { return !RootPixmapProperty(d, "_XROOTPMAP_ID"); }))
      << "the video never went onto the desktop";
  auto onDevNull = [&] {
    std::string links;
    for (int fd = 0; fd <= 2; ++fd) links += LinkOf(program, fd) + " ";
    return links;
  };
  EXPECT_EQ(onDevNull(), "/dev/null /dev/null /dev/null ");
  // A later start hands over another video, as the sound plays or after.
  const pid_t later = StartProgram({CopyOf(Blue240(), folder, "handed.mp4")});
  int status = -1;
  EXPECT_TRUE(within(seconds(20), [&] { return waitpid(later, &status, WNOHANG) == later; }));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Round the list: first, sound, handed, each output set up anew.
  std::this_thread::sleep_for(seconds(4));
  EXPECT_TRUE(alive()) << "the program has gone";
  EXPECT_EQ(onDevNull(), "/dev/null /dev/null /dev/null ");

  kill(program, SIGTERM);  // closes the window, as a log-out does
  status = -1;
  EXPECT_TRUE(within(seconds(15), [&] { return waitpid(program, &status, WNOHANG) == program; }));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(within(seconds(2), [&] { return RootPixmapProperty(d, "_XROOTPMAP_ID") == wallpaper; }))
      << "the user's wallpaper did not come back";
  if (status == -1) {
    kill(program, SIGKILL);
    waitpid(program, nullptr, 0);
  }
  XCloseDisplay(d);
}

}  // namespace
}  // namespace deskloop::linux_tests
