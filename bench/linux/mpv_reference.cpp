// mpv alone through libmpv, with the video output and the settings the
// program's player uses, in a window of its own: the reference the program
// is measured against.
#include <mpv/client.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/linux/bench.h"

namespace deskloop::bench {

namespace {

using Clock = std::chrono::steady_clock;

// A window of width x height, or full screen with the picture filling it,
// cut where its aspect ratio differs (mpv --fs --panscan=1).
mpv_handle* Start(int width, int height, bool fullScreen, const char* ao = nullptr) {
  mpv_handle* m = mpv_create();
  if (!m) throw std::runtime_error("mpv_create failed");
  // Options go in as strings before mpv_initialize, and the result of each is not looked at.
  const auto set = [m](const char* k, const std::string& v) { mpv_set_option_string(m, k, v.c_str()); };
  set("config", "no");
  set("load-scripts", "no");
  set("osc", "no");
  set("input-default-bindings", "no");
  set("input-vo-keyboard", "no");
  set("terminal", "no");
  // DESKLOOP_BENCH_MPV_VO: another output (wlshm on a Wayland desktop).
  const char* vo = std::getenv("DESKLOOP_BENCH_MPV_VO");
  set("vo", vo && *vo ? vo : "gpu,x11");
  set("hwdec", "auto-safe");
  // The sound output stays mpv's own choice unless the caller names one, as MpvPlayList does with
  // pulse.
  if (ao) set("ao", ao);
  set("osd-level", "0");
  set("force-window", "yes");
  // Full screen cuts the picture to the screen's aspect ratio; in a window, keepaspect=no
  // stretches it to exactly width x height at the top-left corner.
  if (fullScreen) {
    set("fs", "yes");
    set("panscan", "1.0");
  } else {
    set("keepaspect", "no");
    set("geometry", std::to_string(width) + "x" + std::to_string(height) + "+0+0");
  }
  if (mpv_initialize(m) < 0) throw std::runtime_error("mpv_initialize failed");
  return m;
}

// With replace the file starts now; with append it goes to the end of the playlist.
void Load(mpv_handle* m, const std::string& file, const char* how) {
  const char* cmd[] = {"loadfile", file.c_str(), how, nullptr};
  mpv_command(m, cmd);
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

// Gaps run from an end-of-file event to the next playback restart; restart-to-restart intervals
// follow them as negative numbers, so the two kinds can be told apart.
std::vector<double> MpvPlaylistGaps(const std::string& a, const std::string& b, int handovers) {
  mpv_handle* m = Start(402, 226, false);
  mpv_set_property_string(m, "loop-playlist", "inf");
  Load(m, a, "replace");
  Load(m, b, "append");
  std::vector<double> gaps, between;
  // Only an end at EOF counts, so a restart after an end for any other reason adds no gap.
  bool ended = false;
  Clock::time_point end, restart;
  const auto deadline = Clock::now() + std::chrono::seconds(10 + 5 * handovers);
  // Stops once all the gaps are in or the deadline passes: 10 s plus 5 s a hand-over, so 110 s for
  // 20.
  while (static_cast<int>(gaps.size()) < handovers && Clock::now() < deadline) {
    // The one-second wait keeps the deadline checked even when no event comes.
    const mpv_event* e = mpv_wait_event(m, 1.0);
    if (e->event_id == MPV_EVENT_END_FILE &&
        static_cast<const mpv_event_end_file*>(e->data)->reason == MPV_END_FILE_REASON_EOF) {
      ended = true;
      end = Clock::now();
    } else if (e->event_id == MPV_EVENT_PLAYBACK_RESTART) {
      const Clock::time_point now = Clock::now();
      // The first restart has no earlier one; restarts at 0, 5000 and 10010 ms add -5000 and
      // -5010.
      if (restart != Clock::time_point{}) between.push_back(-Ms(now - restart));
      restart = now;
      if (ended) gaps.push_back(Ms(now - end));
      ended = false;
    }
  }
  mpv_terminate_destroy(m);
  gaps.insert(gaps.end(), between.begin(), between.end());
  return gaps;
}

void MpvPlayList(const std::vector<std::string>& files, double seconds) {
  mpv_handle* m = Start(402, 226, false, "pulse");
  mpv_set_property_string(m, "loop-playlist", "inf");
  for (std::size_t i = 0; i < files.size(); ++i) Load(m, files[i], i ? "append" : "replace");
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < deadline) mpv_wait_event(m, 0.1);
  mpv_terminate_destroy(m);
}

Usage MpvPlay(const std::string& clip, double seconds, int width, int height, bool fullScreen) {
  mpv_handle* m = Start(width, height, fullScreen);
  mpv_set_property_string(m, "loop-file", "inf");
  Load(m, clip, "replace");
  // Waits up to 15 s for the first frame; the measurement starts whether or not it came.
  const auto first = Clock::now() + std::chrono::seconds(15);
  while (Clock::now() < first && mpv_wait_event(m, 0.5)->event_id != MPV_EVENT_PLAYBACK_RESTART) {
  }
  const Usage start = ProcessUsage();
  const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
  while (Clock::now() < deadline) mpv_wait_event(m, 0.1);
  const Usage end = ProcessUsage();
  // The requested size stays if the OSD size cannot be read.
  std::int64_t w = width, h = height;
  mpv_get_property(m, "osd-width", MPV_FORMAT_INT64, &w);
  mpv_get_property(m, "osd-height", MPV_FORMAT_INT64, &h);
  mpv_terminate_destroy(m);
  Usage r;
  r.cpuSeconds = end.cpuSeconds - start.cpuSeconds;
  // The peak is the whole process's, read after mpv is destroyed.
  r.peakKiB = ProcessUsage().peakKiB;
  r.width = static_cast<int>(w);
  r.height = static_cast<int>(h);
  return r;
}

}  // namespace deskloop::bench
