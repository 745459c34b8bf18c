// deskloop_bench_linux cover-cpu CLIP SECONDS covered|uncovered
// deskloop_bench_linux cover-uncover CLIP TIMES
// deskloop_bench_linux cover-drag CLIP SECONDS followed|unfollowed
// The picture on the desktop (the work area the whole screen, no window
// manager): its CPU while a full-screen window of another client covers it,
// the time from that window's unmap to a new frame on the screen and the
// sound missing over the uncover (read over mpv's IPC socket), and the
// CPU while a window is dragged over it, with the cover followed or not.
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bench/linux/bench.h"
#include "tests/linux/mpv_ipc.h"
#include "tests/linux/session.h"
#include "tests/linux/x_fixture.h"

// Xlib last: its macros clash with Qt's and the program's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace deskloop::bench {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr unsigned long kCoverColour = 0x808080;

// Another client's full-screen window; override-redirect, as no window
// manager runs here (one that covers the whole picture counts).
struct Cover {
  Display* d = XOpenDisplay(nullptr);
  Window w = 0;
  Cover(bool overrideRedirect, int x, int y, int width, int height) {
    XSetWindowAttributes a{};
    a.override_redirect = overrideRedirect;
    a.background_pixel = kCoverColour;
    w = XCreateWindow(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
  }
  ~Cover() { XCloseDisplay(d); }
  void Map() {
    XMapRaised(d, w);
    XSync(d, False);
  }
  void Unmap() {
    XUnmapWindow(d, w);
    XSync(d, False);
  }
  void Move(int x, int y) {
    XMoveWindow(d, w, x, y);
    XFlush(d);
  }
  // A 32 x 32 patch of the clip's noise field (testsrc2's lower right),
  // as it shows now: it changes with every frame, where most of the
  // picture stands still between frames.
  std::vector<unsigned long> Patch() {
    const int cx = DisplayWidth(d, DefaultScreen(d)) * 83 / 100;
    const int cy = DisplayHeight(d, DefaultScreen(d)) * 74 / 100;
    std::vector<unsigned long> p;
    if (XImage* i = XGetImage(d, DefaultRootWindow(d), cx - 16, cy - 16, 32, 32, AllPlanes, ZPixmap)) {
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) p.push_back(XGetPixel(i, x, y) & 0xFFFFFF);
      XDestroyImage(i);
    }
    return p;
  }
};

bool All(const std::vector<unsigned long>& p, unsigned long colour) {
  return !p.empty() && std::all_of(p.begin(), p.end(), [&](unsigned long c) { return c == colour; });
}

void Prepare(linux_tests::Session& s, bool followed, const std::string& ipc = {}) {
  linux_tests::ClearWorkArea(s.Context().display);
  s.Context().mpvOptions = {{"ao", "null"}};
  if (!ipc.empty()) s.Context().mpvOptions.emplace_back("input-ipc-server", ipc);
  // Where the time goes: mpv's own log, with its timestamps.
  if (const char* log = std::getenv("DESKLOOP_BENCH_MPV_LOG"); log && *log) {
    s.Context().mpvOptions.emplace_back("log-file", log);
    s.Context().mpvOptions.emplace_back("msg-level", "all=debug");
  }
  if (!followed) s.Native().StopFollowingCover();
}

double CpuNow() { return ProcessUsage().cpuSeconds; }

// The program's own message loop, as QApplication::exec runs it: the CPU
// is the program's, not a polling harness's.
double CpuOver(double seconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds(static_cast<long>(seconds * 1000)), &loop, &QEventLoop::quit);
  const double start = CpuNow();
  loop.exec();
  return CpuNow() - start;
}

}  // namespace

double CoverCpu(const std::string& clip, double seconds, bool covered) {
  linux_tests::Session s([](linux_tests::Session& s) { Prepare(s, true); });
  s.AddFiles({clip});
  s.WaitFor([&] { return s.CountEvent("state 3") >= 1; }, std::chrono::seconds(15));
  Cover cover(true, 0, 0, 1280, 1024);
  if (covered) {
    cover.Map();
    s.WaitFor([&] { return s.CountEvent("mpv unseen") >= 1; }, std::chrono::seconds(5));
  }
  s.Pump(milliseconds(500));  // what was decoded before settles
  return CpuOver(seconds);
}

// For each uncover, milliseconds from the unmap to the picture back on the
// screen, to a frame after that one, and the sound missing over the 3.5 s
// from the unmap: that time less what mpv's audio position went on by
// (negative if it went on further; -1 for a clip without sound).
struct Uncover {
  double backMs, nextMs, soundLostMs;
};

std::vector<Uncover> CoverUncover(const std::string& clip, int times) {
  const std::string ipcPath = linux_tests::IpcPath();
  linux_tests::Session s([&](linux_tests::Session& s) { Prepare(s, true, ipcPath); });
  linux_tests::MpvIpc ipc(ipcPath);
  s.AddFiles({clip});
  s.WaitFor([&] { return s.CountEvent("state 3") >= 1; }, std::chrono::seconds(15));
  s.Pump(milliseconds(500));
  Cover cover(true, 0, 0, 1280, 1024);
  std::vector<Uncover> ms;
  const auto audioPts = [&] {
    const std::string v = ipc.Get("audio-pts");
    return v.empty() || v == "null" ? -1.0 : std::atof(v.c_str());
  };
  for (int i = 0; i < times; ++i) {
    cover.Map();
    s.WaitFor([&] { return s.CountEvent("mpv unseen") > static_cast<std::size_t>(i); },
              std::chrono::seconds(5));
    s.Pump(milliseconds(300));
    const double soundFrom = audioPts();
    cover.Unmap();
    const auto from = Clock::now();
    // The picture back (neither the cover nor the window's black), then a
    // frame after it.
    std::vector<unsigned long> shown;
    double backMs = 3000;
    const auto since = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); };
    const bool next = s.WaitFor(
        [&] {
          const auto p = cover.Patch();
          if (shown.empty()) {
            if (!All(p, kCoverColour) && !All(p, 0)) {
              shown = p;
              backMs = since();
            }
            return false;
          }
          return p != shown;
        },
        std::chrono::seconds(3));
    const double nextMs = next ? since() : 3000.0;
    if (since() < 3500) s.Pump(milliseconds(static_cast<long>(3500 - since())));
    const double soundTo = audioPts();
    const double wallMs = since();
    const double lostMs = soundFrom < 0 || soundTo < 0 ? -1 : wallMs - (soundTo - soundFrom) * 1000;
    ms.push_back({backMs, nextMs, lostMs});
  }
  return ms;
}

double CoverDrag(const std::string& clip, double seconds, bool followed) {
  linux_tests::Session s([&](linux_tests::Session& s) { Prepare(s, followed); });
  s.AddFiles({clip});
  s.WaitFor([&] { return s.CountEvent("state 3") >= 1; }, std::chrono::seconds(15));
  s.Pump(milliseconds(500));
  // A managed-looking window of 500 x 400 dragged to and fro at 60 steps a
  // second: it never covers the whole picture.
  Cover window(false, 0, 300, 500, 400);
  window.Map();
  int step = 0;
  QTimer drag;
  QObject::connect(&drag, &QTimer::timeout, [&] {
    const int x = (step * 8) % 1560;
    window.Move(x <= 780 ? x : 1560 - x, 300);
    ++step;
  });
  drag.start(16);
  return CpuOver(seconds);
}

int CoverBench(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "cover-cpu" && argc == 5) {
    std::printf("%.3f\n", CoverCpu(argv[2], std::atof(argv[3]), std::string(argv[4]) == "covered"));
    return 0;
  }
  if (mode == "cover-uncover" && argc == 4) {
    for (const auto& u : CoverUncover(argv[2], std::atoi(argv[3])))
      std::printf("%.1f %.1f %.1f\n", u.backMs, u.nextMs, u.soundLostMs);
    return 0;
  }
  if (mode == "cover-drag" && argc == 5) {
    std::printf("%.3f\n", CoverDrag(argv[2], std::atof(argv[3]), std::string(argv[4]) == "followed"));
    return 0;
  }
  return -1;
}

}  // namespace deskloop::bench
