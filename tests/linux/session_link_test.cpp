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

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <fstream>

#include "app/command_line.h"
#include "app/file_intake.h"
#include "platform/linux/single_instance.h"
#include "platform/shared/hand_off_message.h"
#include "tests/linux/child_process.h"
#include "tests/linux/private_runtime.h"
#include "tests/linux/session.h"
#include "tests/linux/x_fixture.h"

// Xlib last: its macros clash with Qt's and the program's names.
#include <X11/Xlib.h>

extern char** environ;

namespace deskloop::linux_tests {
namespace {

using std::chrono::milliseconds;
namespace fs = std::filesystem;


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

// Speaks the later start's side of the protocol from the test's own loop
// (the receiver is in this process): sends the messages, waits for 'k',
// commits with 'c' and waits for 'd'. The answer that came last, or 0.
// A sender that ends its side after sending has gone (half-closed).
enum class Then { kCommit, kWait, kEnd };
char SendFromTheLoop(Session& s, const std::string& path,
                     const std::vector<std::vector<std::uint8_t>>& messages,
                     Then then = Then::kCommit) {
  const int fd = Connect(path);
  if (fd < 0) return 0;
  for (const auto& message : messages) {
    std::size_t sent = 0;
    while (sent < message.size()) {
      s.Pump(milliseconds(1));
      const ssize_t n = send(fd, message.data() + sent, message.size() - sent,
                             MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) sent += static_cast<std::size_t>(n);
      else if (errno != EAGAIN) break;
    }
  }
  if (then == Then::kEnd) shutdown(fd, SHUT_WR);
  char answer = 0;
  auto await = [&] {
    answer = 0;
    s.WaitFor([&] { return recv(fd, &answer, 1, MSG_DONTWAIT) >= 0; }, milliseconds(6000));
  };
  await();
  if (answer == 'k' && then == Then::kCommit) {
    send(fd, "c", 1, MSG_NOSIGNAL);
    await();
  }
  close(fd);
  return answer;
}

const HandOffId kTestId = {'t', 'e', 's', 't'};

TEST(SessionLink, MalformedMessagesAreRefusedAndChangeNothing) {
  PrivateRuntime runtime;
  Session s;
  linux_platform::LinuxSessionLink link({});
  ASSERT_TRUE(link.Claim());
  ListenForNames(link, s.Form(), s.Plat().application);
  const std::string clip = Red320Clip();
  auto bytes = [](const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
  const std::vector<std::uint8_t> good = EncodeByteNames(kTestId, {clip})->front();
  auto with = [&](std::size_t at, std::vector<std::uint8_t> changed) {
    std::vector<std::uint8_t> m = good;
    std::copy(changed.begin(), changed.end(), m.begin() + static_cast<std::ptrdiff_t>(at));
    return m;
  };
  std::vector<std::uint8_t> cut = good;
  cut.pop_back();
  std::vector<std::uint8_t> longer = good;
  longer.push_back('x');

  const std::vector<std::vector<std::uint8_t>> bad = {
      {},                                                  // nothing at all
      bytes("DLH2"),                                       // cut short
      cut,                                                 // the name cut short
      longer,                                              // a byte more than it says
      with(0, bytes("DLH1")),                              // the old tag
      with(4, {0xFF, 0xFF, 0xFF, 0x7F}),                   // a size over the limit
      with(24, {1, 0, 0, 0}),                              // part 1 of 1
      with(good.size() - 1, {0}),                          // a NUL inside
      std::vector<std::uint8_t>(kMaxHandOffBytes + 1, 'D'),  // more than 1 MiB
  };
  for (const auto& message : bad)
    EXPECT_NE(SendFromTheLoop(s, link.SocketPath(), {message}, Then::kEnd), 'k')
        << message.size() << " bytes";
  // Two parts of two hand-offs on one connection.
  const HandOffId one = {'o', 'n', 'e'}, other = {'o', 't', 'h', 'e', 'r'};
  const auto first = EncodeByteNames(one, std::vector<std::string>(40000, clip));
  ASSERT_GT(first->size(), 1u);
  EXPECT_NE(SendFromTheLoop(s, link.SocketPath(),
                            {first->front(), EncodeByteNames(other, {clip})->front()}, Then::kEnd),
            'k');
  // Whole, but the sender has gone before the answer: not even held.
  EXPECT_NE(SendFromTheLoop(s, link.SocketPath(), {good}, Then::kEnd), 'k');
  // Whole, but the sender gives up before it commits: nothing is taken.
  EXPECT_EQ(SendFromTheLoop(s, link.SocketPath(), {good}, Then::kWait), 'k');
  s.Pump(milliseconds(200));
  EXPECT_EQ(s.Form().ComboBox1->Count(), 0);
  EXPECT_TRUE(s.ErrorBoxes().empty());

  // The same link still takes a good message afterwards.
  EXPECT_EQ(SendFromTheLoop(s, link.SocketPath(), {good}), 'd');
  EXPECT_TRUE(s.WaitFor([&] { return s.Form().ComboBox1->Count() == 1; }, milliseconds(5000)));
  s.Close();
}

// Runs a later start's hand-off on a thread of its own while the loop runs.
bool HandOffWhileTheLoopRuns(Session& s, linux_platform::LinuxSessionLink& later,
                             const std::vector<std::string>& names) {
  std::atomic<int> result{-1};
  std::thread sender([&] { result = later.HandOff(names) ? 1 : 0; });
  s.WaitFor([&] { return result >= 0; }, milliseconds(20000));
  sender.join();
  return result == 1;
}

TEST(SessionLink, ARetryOfAHandOffAlreadyTakenAddsNothing) {
  PrivateRuntime runtime;
  Session s;
  linux_platform::LinuxSessionLink link({});
  ASSERT_TRUE(link.Claim());
  ListenForNames(link, s.Form(), s.Plat().application);
  const std::string clip = Red320Clip();
  // One start's attempts carry one identity: taken the first time only.
  linux_platform::LinuxSessionLink later({});
  EXPECT_TRUE(HandOffWhileTheLoopRuns(s, later, {clip}));
  EXPECT_TRUE(HandOffWhileTheLoopRuns(s, later, {clip}));
  s.Pump(milliseconds(300));
  EXPECT_EQ(s.Form().ComboBox1->Count(), 1);
  // Another start is another hand-off.
  linux_platform::LinuxSessionLink another({});
  EXPECT_TRUE(HandOffWhileTheLoopRuns(s, another, {clip}));
  EXPECT_TRUE(s.WaitFor([&] { return s.Form().ComboBox1->Count() == 2; }, milliseconds(3000)));
  s.Close();
}

// The fault this mends: a later start found the program stopped, reported
// that it does not answer, and its names arrived three times once the
// program went on.
TEST(SessionLink, AStartThatFoundTheProgramStoppedLeavesNothingToArriveLater) {
  PrivateRuntime runtime;
  const std::string lost = Red320Clip(), later = Green640Clip();
  ChildProcess program({"listen"});
  ASSERT_TRUE(program.WaitForLine("listening", milliseconds(20000))) << program.Output();
  program.Signal(SIGSTOP);
  // Other starts before this one have filled the stopped program's queue
  // of connections.
  std::vector<int> queued;
  for (int i = 0; i < 20; ++i) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, (runtime.Folder() + "/" + linux_platform::SocketNameFor(
                                        std::getenv("DISPLAY"))).c_str(),
                 sizeof address.sun_path - 1);
    connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    queued.push_back(fd);
  }
  // As a later start does: claim, hand over, three times; each attempt
  // waits a second on a program that takes nothing, and then gives up.
  const auto start = std::chrono::steady_clock::now();
  linux_platform::LinuxSessionLink failing({}, 1000);
  bool taken = false;
  for (int attempt = 0; attempt < 3 && !taken; ++attempt) {
    EXPECT_FALSE(failing.Claim());
    taken = failing.HandOff({lost});
  }
  EXPECT_FALSE(taken);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  for (const int fd : queued) close(fd);
  program.Signal(SIGCONT);
  // The next start's names arrive, and only they.
  linux_platform::LinuxSessionLink next({});
  EXPECT_FALSE(next.Claim());
  EXPECT_TRUE(next.HandOff({later}));
  EXPECT_TRUE(program.WaitForLine("entry " + later, milliseconds(10000))) << program.Output();
  EXPECT_EQ(program.Output().find("entry " + lost), std::string::npos) << program.Output();
}

TEST(SessionLink, ALaterStartHandsOverFiftyThousandNamesInOrder) {
  PrivateRuntime runtime;
  const fs::path folder = fs::path(runtime.Folder()) / "many";
  fs::create_directories(folder);
  constexpr int kNames = 50000;
  std::vector<std::string> arguments, want;
  for (int i = 0; i < kNames; ++i) {
    // Not in name order: the list keeps the command line's.
    const std::string name = std::to_string((i * 7919) % kNames) + ".mp4";
    std::ofstream(folder / name);
    arguments.push_back("many/" + name);
    want.push_back((folder / name).string());
  }
  Session s;
  s.ClickCheckBox();
  linux_platform::LinuxSessionLink link({});
  ASSERT_TRUE(link.Claim());
  ListenForNames(link, s.Form(), s.Plat().application);
  const fs::path here = fs::current_path();
  fs::current_path(runtime.Folder());
  const auto start = std::chrono::steady_clock::now();
  const pid_t later = StartProgram(arguments);
  fs::current_path(here);
  ASSERT_GT(later, 0);
  EXPECT_EQ(WaitForExit(s, later, milliseconds(30000)), 0);
  ASSERT_TRUE(s.WaitFor([&] { return s.Form().ComboBox1->Count() == kNames; }, milliseconds(20000)))
      << s.Form().ComboBox1->Count() << " of " << kNames;
  std::printf("%d names handed over and added in %.1f s\n", kNames,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  EXPECT_EQ(Entries(s), want);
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

// Names are bytes: a file whose name is not UTF-8 plays, by every way a
// name comes in, and never its twin named in the U+FFFD that a conversion
// through text would make of those bytes.
struct ByteName {
  const char* way;
  // Gives the name to the running program s (its link claimed).
  void (*give)(Session& s, const fs::path& folder);
};

const std::string kNotUtf8 = "\xFF\xFE.mp4";
const std::string kTwin = "\xEF\xBF\xBD\xEF\xBF\xBD.mp4";  // "��.mp4"

void FromTheCommandLine(Session& s, const std::vector<std::string>& arguments,
                        const fs::path& folder) {
  linux_platform::LinuxSessionLink first(arguments);
  const fs::path here = fs::current_path();
  fs::current_path(folder);
  const std::vector<std::string> names = first.Arguments();
  fs::current_path(here);
  TakeNames(s.Form(), first.Files(), s.Plat().application, names);
}

void FromALaterStart(Session& s, const std::vector<std::string>& arguments,
                     const fs::path& folder) {
  const fs::path here = fs::current_path();
  fs::current_path(folder);
  const pid_t later = StartProgram(arguments);
  fs::current_path(here);
  ASSERT_GT(later, 0);
  EXPECT_EQ(WaitForExit(s, later, milliseconds(20000)), 0);
}

void PrintTo(const ByteName& name, std::ostream* out) { *out << name.way; }

class NamesAreBytes : public ::testing::TestWithParam<ByteName> {};

TEST_P(NamesAreBytes, ANameThatIsNotUtf8PlaysThatFile) {
  PrivateRuntime runtime;
  const fs::path folder = fs::path(runtime.Folder()) / "names";
  fs::create_directories(folder);
  fs::copy_file(Red320Clip(), folder / kNotUtf8);
  fs::copy_file(Clip("blue-240x180.mp4",
                     "-f lavfi -i color=c=blue:s=240x180:r=25:d=1 -pix_fmt yuv420p -c:v libx264"),
                folder / kTwin);
  Session s;
  s.ClickCheckBox();  // in the window: this is about the file played
  linux_platform::LinuxSessionLink link({});
  ASSERT_TRUE(link.Claim());
  ListenForNames(link, s.Form(), s.Plat().application);

  GetParam().give(s, folder);
  const std::string name = (folder / kNotUtf8).string();
  ASSERT_TRUE(s.WaitFor([&] { return s.Form().ComboBox1->Count() == 1; }, milliseconds(10000)))
      << (s.ErrorBoxes().empty() ? "" : s.ErrorBoxes().back());
  EXPECT_EQ(Entries(s), std::vector<std::string>{name});
  ASSERT_TRUE(s.WaitFor([&] { return InOrder(s.Events(), {"url " + name, "open 13"}); },
                        milliseconds(10000)))
      << "the player did not open the file";
  // The picture mpv opened is the red 320x240 one, not its blue twin's.
  EXPECT_EQ(s.Form().VideoWidth(), 320);
  EXPECT_EQ(s.Form().VideoHeight(), 240);
  EXPECT_TRUE(s.ErrorBoxes().empty());
  s.Close();
}

INSTANTIATE_TEST_SUITE_P(
    SessionLink, NamesAreBytes,
    ::testing::Values(
        ByteName{"CommandLine",
                 [](Session& s, const fs::path& folder) {
                   FromTheCommandLine(s, {kNotUtf8}, folder);
                 }},
        ByteName{"CommandLineUri",
                 [](Session& s, const fs::path& folder) {
                   FromTheCommandLine(s, {"file://" + folder.string() + "/%FF%FE.mp4"}, folder);
                 }},
        ByteName{"HandOff",
                 [](Session& s, const fs::path& folder) { FromALaterStart(s, {kNotUtf8}, folder); }},
        ByteName{"HandOffUri",
                 [](Session& s, const fs::path& folder) {
                   FromALaterStart(s, {"file://localhost" + folder.string() + "/%ff%fe.mp4"},
                                   folder);
                 }},
        ByteName{"Drop",
                 [](Session& s, const fs::path& folder) {
                   // As a file manager gives it: the URI list's own bytes.
                   QMimeData data;
                   data.setData(QStringLiteral("text/uri-list"),
                                QByteArray::fromStdString("file://" + folder.string() +
                                                          "/%FF%FE.mp4\r\n"));
                   const QPoint at(s.Window()->width() / 2, s.Window()->height() / 2);
                   QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton,
                                         Qt::NoModifier);
                   QApplication::sendEvent(s.Window(), &enter);
                   QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton,
                                      Qt::NoModifier);
                   QApplication::sendEvent(s.Window(), &dropped);
                   EXPECT_TRUE(dropped.isAccepted());
                 }}),
    [](const auto& info) { return std::string(info.param.way); });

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
