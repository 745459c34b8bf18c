// deskloop_bench_linux gap-deskloop|gap-mpv A B N
// deskloop_bench_linux play-deskloop CLIP SECONDS window|desktop|desktop-uncut
// deskloop_bench_linux play-mpv CLIP SECONDS WIDTH HEIGHT window|fullscreen
// deskloop_bench_linux soak A B N
// deskloop_bench_linux cover-cpu|cover-uncover|cover-drag ... (cover_bench.cpp)
// deskloop_bench_linux sound-gap-deskloop|sound-gap-mpv ... (sound_gap_bench.cpp)
// Prints one line of numbers for bench/linux/run.sh and soak.sh.
#include <sys/resource.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <string>

#include "bench/linux/bench.h"
#include "tests/linux/session.h"
#include "tests/linux/x_fixture.h"

namespace deskloop::bench {

using Clock = std::chrono::steady_clock;

Usage ProcessUsage() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  Usage r;
  r.cpuSeconds = static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                 static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  r.peakKiB = u.ru_maxrss;
  return r;
}

long ResidentKiB() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

namespace {

// The program's own message loop, as QApplication::exec runs it, until
// quit or the timeout.
void RunLoop(QEventLoop& loop, std::chrono::milliseconds timeout) {
  QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
  loop.exec();
}

// The work area is the screen, 1280 x 1024.
void WholeScreen(linux_tests::Session& s) { linux_tests::ClearWorkArea(s.Context().display); }

}  // namespace

std::vector<double> DeskloopGaps(const std::string& a, const std::string& b, int handovers) {
  std::vector<Clock::time_point> eof, restart;
  linux_tests::Session s;
  QEventLoop loop;  // once the session has made the application
  s.Context().tap = [&](const std::string& line) {
    if (line == "mpv eof") eof.push_back(Clock::now());
    if (line != "mpv restart") return;
    restart.push_back(Clock::now());
    if (static_cast<int>(restart.size()) > handovers) loop.quit();
  };
  s.ClickCheckBox();  // in the window, as the reference plays in one
  s.AddFiles({a, b});
  RunLoop(loop, std::chrono::seconds(10 + 5 * handovers));
  std::vector<double> gaps;
  // restart[i + 1] is the first frame after the end eof[i].
  for (std::size_t i = 0; i < eof.size() && i + 1 < restart.size(); ++i)
    gaps.push_back(std::chrono::duration<double, std::milli>(restart[i + 1] - eof[i]).count());
  // And first frame to first frame, the same for both sides.
  for (std::size_t i = 0; i + 1 < restart.size(); ++i)
    gaps.push_back(-std::chrono::duration<double, std::milli>(restart[i + 1] - restart[i]).count());
  return gaps;
}

Usage DeskloopPlay(const std::string& clip, double seconds, bool desktop, bool uncut) {
  Usage r, start, end;
  {
    linux_tests::Session s([&](linux_tests::Session& s) {
      WholeScreen(s);
      s.Context().wholeRectangleWindow = uncut;
    });
    QEventLoop loop;
    if (!desktop) s.ClickCheckBox();
    s.AddFiles({clip});
    s.WaitFor([&] { return s.CountEvent("state 3") >= 1; }, std::chrono::seconds(15));
    start = ProcessUsage();
    RunLoop(loop, std::chrono::milliseconds(static_cast<long>(seconds * 1000)));
    end = ProcessUsage();
    const Rect rect = s.Context().playerRectangles.at(s.PlayerWindow());
    r.width = rect.right - rect.left;
    r.height = rect.bottom - rect.top;
  }
  r.cpuSeconds = end.cpuSeconds - start.cpuSeconds;
  r.peakKiB = ProcessUsage().peakKiB;
  return r;
}

Soak DeskloopSoak(const std::string& a, const std::string& b, int handovers) {
  Soak r;
  linux_tests::Session s(WholeScreen);
  QEventLoop loop;
  // Only counted: the session's own record of events would grow.
  s.Context().tap = [&](const std::string& line) {
    if (line != "mpv restart") return;
    // The first frame after hand-over n is restart n + 1.
    if (r.handovers++ == 100) r.afterFirstKiB = ResidentKiB();
    if (r.handovers > handovers) loop.quit();
  };
  s.AddFiles({a, b});
  RunLoop(loop, std::chrono::seconds(30 + 2 * handovers));
  r.afterLastKiB = ResidentKiB();
  r.handovers = std::max(0, r.handovers - 1);
  return r;
}

}  // namespace deskloop::bench

namespace {

void PrintGaps(const std::vector<double>& all) {
  // Positive: from the end; negative: between first frames.
  std::vector<double> fromEnd, between;
  for (double g : all) (g >= 0 ? fromEnd : between).push_back(std::abs(g));
  const auto print = [](std::vector<double> v) {
    if (v.empty()) {
      std::printf("nan nan 0 ");
      return;
    }
    std::sort(v.begin(), v.end());
    const double mean = std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
    std::printf("%.2f %.2f %zu ", v[v.size() / 2], mean, v.size());
  };
  print(fromEnd);
  print(between);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  using namespace deskloop::bench;
  const std::string mode = argc > 1 ? argv[1] : "";
  if ((mode == "gap-deskloop" || mode == "gap-mpv") && argc == 5) {
    const int n = std::atoi(argv[4]);
    PrintGaps(mode == "gap-mpv" ? MpvPlaylistGaps(argv[2], argv[3], n)
                                : DeskloopGaps(argv[2], argv[3], n));
    return 0;
  }
  if (mode == "play-deskloop" && argc == 5) {
    const std::string where = argv[4];
    const Usage u = DeskloopPlay(argv[2], std::atof(argv[3]), where != "window",
                                 where == "desktop-uncut");
    std::printf("%.3f %ld %d %d\n", u.cpuSeconds, u.peakKiB, u.width, u.height);
    return 0;
  }
  if (mode == "play-mpv" && argc == 7) {
    const Usage u = MpvPlay(argv[2], std::atof(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                            std::string(argv[6]) == "fullscreen");
    std::printf("%.3f %ld %d %d\n", u.cpuSeconds, u.peakKiB, u.width, u.height);
    return 0;
  }
  if (mode == "soak" && argc == 5) {
    const Soak s = DeskloopSoak(argv[2], argv[3], std::atoi(argv[4]));
    std::printf("%ld %ld %d\n", s.afterFirstKiB, s.afterLastKiB, s.handovers);
    return 0;
  }
  if (const int r = CoverBench(argc, argv); r >= 0) return r;
  if (const int r = SoundGapBench(argc, argv); r >= 0) return r;
  std::fprintf(stderr,
               "usage: %s gap-deskloop|gap-mpv A B N | play-deskloop CLIP S window|desktop|desktop-uncut | "
               "play-mpv CLIP S W H window|fullscreen | soak A B N | "
               "cover-cpu CLIP S covered|uncovered | cover-uncover CLIP N | "
               "cover-drag CLIP S followed|unfollowed | "
               "sound-gap-deskloop|sound-gap-mpv S A [B]\n",
               argv[0]);
  return 2;
}
