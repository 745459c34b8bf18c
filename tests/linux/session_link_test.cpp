// One program per user and display: a later start of the real program hands
// its names to the running one and ends; malformed messages, other users'
// sockets and stale sockets; drops of local files onto the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <fstream>

#include "app/command_line.h"
#include "platform/linux/single_instance.h"
#include "platform/shared/hand_off_message.h"
#include "tests/linux/session.h"
#include "tests/linux/x_fixture.h"

// Xlib last: its macros clash with Qt's and the program's names.
#include <X11/Xlib.h>

extern char** environ;

namespace deskloop::linux_tests {
namespace {

using std::chrono::milliseconds;
namespace fs = std::filesystem;

// A runtime folder of the test's own, so that no other program's claim
// meets this one's; the old one is put back after.
class PrivateRuntime {
 public:
  PrivateRuntime() {
    char pattern[] = "/tmp/deskloop-link-XXXXXX";
    folder_ = mkdtemp(pattern);
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_ = old;
    setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
  }
  ~PrivateRuntime() {
    if (old_.empty())
      unsetenv("XDG_RUNTIME_DIR");
    else
      setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    fs::remove_all(folder_);
  }
  const std::string& Folder() const { return folder_; }

 private:
  std::string folder_, old_;
};

pid_t StartProgram(const std::vector<std::string>& arguments) {
  std::vector<std::string> all{DESKLOOP_PROGRAM};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, DESKLOOP_PROGRAM, nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// The program's exit status, the loop pumped meanwhile; -1 at the timeout.
int WaitForExit(Session& s, pid_t pid, milliseconds timeout) {
  int status = -1;
  const bool ended = s.WaitFor(
      [&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeout);
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> Entries(Session& s) {
  std::vector<std::string> out;
  IComboBox& box = *s.Form().ComboBox1;
  char buffer[4096];
  for (int i = 0; i < box.Count(); ++i) {
    box.GetItemText(i, buffer, sizeof buffer);
    out.emplace_back(buffer);
  }
  return out;
}

int Connect(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

TEST(SessionLink, TheSocketIsPerDisplayNotPerScreen) {
  EXPECT_EQ(linux_platform::SocketNameFor(":0"), "deskloop-:0.socket");
  EXPECT_EQ(linux_platform::SocketNameFor(":0.1"), "deskloop-:0.socket");
  EXPECT_EQ(linux_platform::SocketNameFor("host:10.0"), "deskloop-host:10.socket");
  EXPECT_NE(linux_platform::SocketNameFor(":99"), linux_platform::SocketNameFor(":98"));
  EXPECT_EQ(linux_platform::SocketNameFor("/tmp/launch/org.x:0"), "deskloop-_tmp_launch_org.x:0.socket");
}

TEST(SessionLink, ALaterStartHandsItsFilesToTheRunningProgramAndEnds) {
  PrivateRuntime runtime;
  const fs::path folder = fs::path(runtime.Folder()) / "clips";
  fs::create_directories(folder / "sub");
  fs::copy_file(Red320Clip(), folder / "b.mp4");
  fs::copy_file(Red320Clip(), folder / "a.mp4");
  fs::copy_file(Red320Clip(), folder / "sub" / "c.mp4");
  std::ofstream(folder / ".hidden.mp4") << "x";

  Session s;
  linux_platform::LinuxSessionLink link({});
  ASSERT_TRUE(link.Claim());
  ListenForNames(link, s.Form(), s.Plat().application);

  // Relative names, from another working folder than the running one's.
  const fs::path here = fs::current_path();
  fs::current_path(runtime.Folder());
  const pid_t later = StartProgram({"clips/", "gone.mp4"});
  fs::current_path(here);
  ASSERT_GT(later, 0);
  EXPECT_EQ(WaitForExit(s, later, milliseconds(20000)), 0);
  ASSERT_TRUE(s.WaitFor([&] { return s.Form().ComboBox1->Count() == 2; }, milliseconds(5000)));
  EXPECT_EQ(Entries(s), (std::vector<std::string>{(folder / "a.mp4").string(),
                                                  (folder / "b.mp4").string()}));
  // The missing name in one box, once the rest were in.
  ASSERT_TRUE(s.WaitFor([&] { return !s.ErrorBoxes().empty(); }, milliseconds(3000)));
  EXPECT_NE(s.ErrorBoxes().back().find(runtime.Folder() + "/gone.mp4"), std::string::npos);

  // A bare later start ends too, and adds nothing.
  const pid_t bare = StartProgram({});
  EXPECT_EQ(WaitForExit(s, bare, milliseconds(20000)), 0);
  EXPECT_EQ(s.Form().ComboBox1->Count(), 2);
  s.Close();
}

TEST(SessionLink, MalformedMessagesAreRefusedAndChangeNothing) {
  PrivateRuntime runtime;
  Session s;
  linux_platform::LinuxSessionLink link({});
  ASSERT_TRUE(link.Claim());
  ListenForNames(link, s.Form(), s.Plat().application);
  const std::string clip = Red320Clip();

  const std::vector<std::string> bad = {
      "",                                                     // nothing at all
      "DLH1",                                                 // cut short
      std::string("DLH1\x01\0\0\0\x05\0\0\0/a", 14),          // a name cut short
      std::string("DLH1\x01\0\0\0\x03\0\0\0/\0a", 15),        // a NUL inside
      std::string("DLH1\x01\0\0\0\x02\0\0\0\xC0\xAF", 14),    // not UTF-8
      std::string("DLH1\x01\0\0\0", 8) + std::string(4, '\xFF') + clip,  // a length too long
      std::string(kMaxHandOffBytes + 1, 'D'),                 // more than 1 MiB
  };
  for (const std::string& message : bad) {
    const int fd = Connect(link.SocketPath());
    ASSERT_GE(fd, 0);
    std::size_t sent = 0;
    bool answered = false;
    while (sent < message.size()) {
      s.Pump(milliseconds(1));
      const ssize_t n = send(fd, message.data() + sent, message.size() - sent,
                             MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) sent += static_cast<std::size_t>(n);
      else if (errno != EAGAIN) break;
    }
    shutdown(fd, SHUT_WR);
    char answer = 0;
    s.WaitFor([&] { return recv(fd, &answer, 1, MSG_DONTWAIT) >= 0; }, milliseconds(6000));
    answered = answer == 'k';
    EXPECT_FALSE(answered) << message.size() << " bytes";
    close(fd);
  }
  s.Pump(milliseconds(200));
  EXPECT_EQ(s.Form().ComboBox1->Count(), 0);
  EXPECT_TRUE(s.ErrorBoxes().empty());

  // The same link still takes a good message afterwards.
  const auto good = EncodeUtf8Names({clip});
  const int fd = Connect(link.SocketPath());
  ASSERT_GE(fd, 0);
  send(fd, good->data(), good->size(), MSG_NOSIGNAL);
  shutdown(fd, SHUT_WR);
  EXPECT_TRUE(s.WaitFor([&] { return s.Form().ComboBox1->Count() == 1; }, milliseconds(5000)));
  close(fd);
  s.Close();
}

TEST(SessionLink, AStaleSocketIsTakenOverAndALiveOneIsNot) {
  PrivateRuntime runtime;
  linux_platform::LinuxSessionLink first({});
  const std::string path = first.SocketPath();
  ASSERT_FALSE(path.empty());
  // What a killed program leaves: the name, with nobody listening.
  {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
  }
  EXPECT_TRUE(first.Claim());
  linux_platform::LinuxSessionLink second({});
  EXPECT_FALSE(second.Claim());
  // A plain file in the way is nobody's socket: it is left alone.
  PrivateRuntime other;
  linux_platform::LinuxSessionLink third({});
  std::ofstream(third.SocketPath()) << "not a socket";
  EXPECT_FALSE(third.Claim());
  EXPECT_TRUE(fs::is_regular_file(third.SocketPath()));
}

TEST(SessionLink, DroppedLocalFilesGoInAndOtherUrlsDoNot) {
  PrivateRuntime runtime;
  Session s;
  linux_platform::LinuxSessionLink link({});
  ASSERT_TRUE(link.Claim());
  ListenForNames(link, s.Form(), s.Plat().application);
  const std::string red = Red320Clip(), green = Green640Clip();

  auto drop = [&](const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    const QPoint at(s.Window()->width() / 2, s.Window()->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s.Window(), &enter);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s.Window(), &dropped);
    s.Pump(milliseconds(100));
    return dropped.isAccepted();
  };
  EXPECT_FALSE(drop({QUrl("https://example.org/a.mp4")}));
  EXPECT_EQ(s.Form().ComboBox1->Count(), 0);
  EXPECT_TRUE(drop({QUrl::fromLocalFile(QString::fromStdString(green)),
                    QUrl("https://example.org/a.mp4"),
                    QUrl::fromLocalFile(QString::fromStdString(red))}));
  EXPECT_EQ(Entries(s), (std::vector<std::string>{green, red}));
  // The first dropped plays.
  EXPECT_TRUE(s.WaitFor([&] { return s.CountEvent("url " + green) > 0; }, milliseconds(3000)));
  s.Close();
}

// The exit status of pid, or -1 while it runs.
int Ended(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

template <class F>
bool Within(std::chrono::milliseconds timeout, F done) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return true;
}

// The fault this mends: a second copy saved the first one's blank desktop as
// the user's wallpaper. Two starts at once leave one program, a third while
// it is on the desktop ends too, and the user's wallpaper is back once the
// one program closes.
TEST(SessionLink, TwoStartsAtOnceLeaveOneProgramAndTheWallpaperComesBack) {
  PrivateRuntime runtime;
  _XDisplay* d = XOpenDisplay(nullptr);
  ASSERT_TRUE(d);
  ClearWorkArea(d);
  const unsigned long wallpaper = SetRootPixmap(d, true, true);
  const std::vector<std::uint32_t> pixels = RootPixels(d);
  auto asBefore = [&] {
    return RootPixmapProperty(d, "_XROOTPMAP_ID") == wallpaper &&
           RootPixmapProperty(d, "ESETROOT_PMAP_ID") == wallpaper && RootPixels(d) == pixels;
  };

  const pid_t first = StartProgram({Green640Clip()});
  const pid_t second = StartProgram({Red320Clip()});
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  int endedFirst = -1, endedSecond = -1;
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] {
    if (endedFirst < 0) endedFirst = Ended(first);
    if (endedSecond < 0) endedSecond = Ended(second);
    return endedFirst >= 0 || endedSecond >= 0;
  }));
  // One handed over and ended well; the other runs on with the desktop.
  const pid_t program = endedFirst >= 0 ? second : first;
  EXPECT_EQ(endedFirst >= 0 ? endedFirst : endedSecond, 0);
  EXPECT_TRUE(Within(std::chrono::seconds(30),
                     [&] { return !RootPixmapProperty(d, "_XROOTPMAP_ID"); }))
      << "the video never went onto the desktop";
  std::this_thread::sleep_for(milliseconds(500));
  EXPECT_EQ(Ended(program), -1) << "the session's program has gone";
  // A start while the video is on the desktop hands over too, and the
  // desktop stays as the session's program has it.
  const pid_t third = StartProgram({Red320Clip()});
  int endedThird = -1;
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return (endedThird = Ended(third)) >= 0; }));
  EXPECT_EQ(endedThird, 0);
  EXPECT_FALSE(RootPixmapProperty(d, "_XROOTPMAP_ID"));

  kill(program, SIGTERM);  // closes the window, as a log-out does
  int status = -1;
  EXPECT_TRUE(Within(std::chrono::seconds(15), [&] { return (status = Ended(program)) >= 0; }));
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(Within(milliseconds(2000), asBefore)) << "the user's wallpaper did not come back";
  if (status < 0) {
    kill(program, SIGKILL);
    waitpid(program, nullptr, 0);
  }
  XCloseDisplay(d);
}

}  // namespace
}  // namespace deskloop::linux_tests
