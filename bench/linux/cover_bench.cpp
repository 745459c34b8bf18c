// deskloop_bench_linux cover-cpu CLIP SECONDS covered|uncovered
// deskloop_bench_linux cover-uncover CLIP TIMES
// deskloop_bench_linux cover-drag CLIP SECONDS followed|unfollowed
// The picture on the desktop (the work area the whole screen, no window
// manager): its CPU while a full-screen window of another client covers it,
// the time from that window's unmap to the picture back and to a new frame
// on the screen, the sound over each cover and uncover as the sound server's
// recording has it, and the CPU while a window is dragged over it, with the
// cover followed or not. A clip with sound plays through the sound server
// PULSE_SERVER names (else one started here); without sound, to no output.
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/linux/bench.h"
#include "tests/linux/session.h"
#include "tests/linux/sound_recording.h"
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

// Whether the clip has a sound track, as ffprobe reads it.
bool HasSound(const std::string& clip) {
  const std::string cmd = "ffprobe -v error -select_streams a -show_entries stream=index -of csv=p=0 '" +
                          clip + "'";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return false;
  char line[64] = {};
  const bool any = std::fgets(line, sizeof line, p) != nullptr;
  pclose(p);
  return any;
}

void Prepare(linux_tests::Session& s, bool followed, bool sound = false) {
  linux_tests::ClearWorkArea(s.Context().display);
  s.Context().mpvOptions = {{"ao", sound ? "pulse" : "null"}};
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
  const bool sound = HasSound(clip);
  linux_tests::SoundServer server;
  linux_tests::Session s([&](linux_tests::Session& s) { Prepare(s, true, sound); });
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
// screen and to a frame after that one; the longest silence in the
// recording from each cover to its uncover and from each uncover to the next
// cover (-1 for a clip without sound); and how far the sound's position, read
// from the rising tone's pitch (300 Hz and 40 Hz a second more), went on
// beyond the recording's own time over each uncover (a skip; 0 for a plain
// tone).
struct Uncover {
  double backMs, nextMs, coverSilenceMs, uncoverSilenceMs, skipMs;
};

std::vector<Uncover> CoverUncover(const std::string& clip, int times, double* lostMs) {
  const bool sound = HasSound(clip);
  linux_tests::SoundServer server;
  std::unique_ptr<linux_tests::Recorder> recorder;
  if (sound) recorder = std::make_unique<linux_tests::Recorder>();
  linux_tests::Session s([&](linux_tests::Session& s) { Prepare(s, true, sound); });
  s.AddFiles({clip});
  s.WaitFor([&] { return s.CountEvent("state 3") >= 1; }, std::chrono::seconds(15));
  s.Pump(milliseconds(500));
  Cover cover(true, 0, 0, 1280, 1024);
  std::vector<Uncover> ms;
  std::vector<double> covers, uncovers;
  for (int i = 0; i < times; ++i) {
    if (recorder) covers.push_back(recorder->Now());
    cover.Map();
    s.WaitFor([&] { return s.CountEvent("mpv unseen") > static_cast<std::size_t>(i); },
              std::chrono::seconds(5));
    s.Pump(milliseconds(1500));
    if (recorder) uncovers.push_back(recorder->Now());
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
    if (since() < 1500) s.Pump(milliseconds(static_cast<long>(1500 - since())));
    ms.push_back({backMs, nextMs, -1, -1, 0});
  }
  if (!recorder) return ms;
  const linux_tests::Recording r = recorder->Stop();
  *lostMs = (r.wallSeconds - r.Seconds()) * 1000;
  const double end = r.LastSound();
  const auto position = [&](double at) { return (r.FrequencyAt(at) - 300) / 40; };
  for (int i = 0; i < times; ++i) {
    const double next = i + 1 < times ? covers[i + 1] : end - 0.05;
    ms[i].coverSilenceMs = r.LongestSilenceMs(covers[i] - 0.05, uncovers[i]);
    ms[i].uncoverSilenceMs = r.LongestSilenceMs(uncovers[i] - 0.05, next);
    // Over the second around the uncover; a plain tone reads as no skip.
    const double a = uncovers[i] - 0.4, b = uncovers[i] + 1.0;
    if (r.FrequencyAt(a) > 310) ms[i].skipMs = ((position(b) - position(a)) - (b - a)) * 1000;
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
    double lostMs = 0;
    // One line each: back, next frame, silence at the cover, at the uncover,
    // skip; then the samples the recording lost against the wall clock.
    for (const auto& u : CoverUncover(argv[2], std::atoi(argv[3]), &lostMs))
      std::printf("%.1f %.1f %.1f %.1f %.1f\n", u.backMs, u.nextMs, u.coverSilenceMs,
                  u.uncoverSilenceMs, u.skipMs);
    std::printf("lost %.1f\n", lostMs);
    return 0;
  }
  if (mode == "cover-drag" && argc == 5) {
    std::printf("%.3f\n", CoverDrag(argv[2], std::atof(argv[3]), std::string(argv[4]) == "followed"));
    return 0;
  }
  return -1;
}

}  // namespace deskloop::bench
