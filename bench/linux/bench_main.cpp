// deskloop_bench_linux gap-deskloop|gap-mpv A B N
// deskloop_bench_linux play-deskloop CLIP SECONDS
// deskloop_bench_linux play-mpv CLIP SECONDS WIDTH HEIGHT
// Prints one line of numbers for bench/linux/run.sh.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>

#include <QCheckBox>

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

std::vector<double> DeskloopGaps(const std::string& a, const std::string& b, int handovers) {
  std::vector<Clock::time_point> eof, restart;
  linux_tests::Session s;
  s.Context().tap = [&](const std::string& line) {
    if (line == "mpv eof") eof.push_back(Clock::now());
    if (line == "mpv restart") restart.push_back(Clock::now());
  };
  s.ClickCheckBox();  // in the window, as the reference plays in one
  s.AddFiles({a, b});
  s.WaitFor([&] { return static_cast<int>(restart.size()) > handovers; },
            std::chrono::seconds(10 + 5 * handovers));
  std::vector<double> gaps;
  // restart[i + 1] is the first frame after the end eof[i].
  for (std::size_t i = 0; i < eof.size() && i + 1 < restart.size(); ++i)
    gaps.push_back(std::chrono::duration<double, std::milli>(restart[i + 1] - eof[i]).count());
  return gaps;
}

Usage DeskloopPlay(const std::string& clip, double seconds) {
  Usage r;
  Usage start;
  {
    linux_tests::Session s;
    s.ClickCheckBox();
    start = ProcessUsage();
    s.AddFiles({clip});
    s.Pump(std::chrono::milliseconds(static_cast<long>(seconds * 1000)));
    const linux_tests::Geometry g = linux_tests::GeometryOf(s.Context().display, s.PlayerWindow());
    r.width = static_cast<int>(g.width);
    r.height = static_cast<int>(g.height);
  }
  const Usage end = ProcessUsage();
  r.cpuSeconds = end.cpuSeconds - start.cpuSeconds;
  r.peakKiB = end.peakKiB;
  return r;
}

}  // namespace deskloop::bench

namespace {

void PrintGaps(const std::vector<double>& gaps) {
  if (gaps.empty()) {
    std::printf("nan nan 0\n");
    return;
  }
  std::vector<double> sorted = gaps;
  std::sort(sorted.begin(), sorted.end());
  const double mean = std::accumulate(gaps.begin(), gaps.end(), 0.0) / static_cast<double>(gaps.size());
  std::printf("%.2f %.2f %zu\n", sorted[sorted.size() / 2], mean, gaps.size());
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
  if (mode == "play-deskloop" && argc == 4) {
    const Usage u = DeskloopPlay(argv[2], std::atof(argv[3]));
    std::printf("%.3f %ld %d %d\n", u.cpuSeconds, u.peakKiB, u.width, u.height);
    return 0;
  }
  if (mode == "play-mpv" && argc == 6) {
    const Usage u = MpvPlay(argv[2], std::atof(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    std::printf("%.3f %ld %d %d\n", u.cpuSeconds, u.peakKiB, u.width, u.height);
    return 0;
  }
  std::fprintf(stderr, "usage: %s gap-deskloop|gap-mpv A B N | play-deskloop CLIP S | play-mpv CLIP S W H\n",
               argv[0]);
  return 2;
}
