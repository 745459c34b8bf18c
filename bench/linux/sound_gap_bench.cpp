// deskloop_bench_linux sound-gap-deskloop|sound-gap-mpv SECONDS A [B]
// The silences in the sound server's recording while a list of clips with
// sound plays over and over for the seconds: each hand-over's, between A and
// B, or from a one-item list's end to its start again. The program plays in
// its window, mpv alone in one of the same size; both through PulseAudio
// (PULSE_SERVER's server, else one started here).
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/linux/bench.h"
#include "tests/linux/session.h"
#include "tests/linux/sound_recording.h"

namespace deskloop::bench {

namespace {

void PlayInDeskloop(const std::vector<std::string>& files, double seconds) {
  linux_tests::Session s([](linux_tests::Session& s) { s.Context().mpvOptions = {{"ao", "pulse"}}; });
  s.ClickCheckBox();  // in the window, as the reference plays in one
  s.AddFiles(files);
  QEventLoop loop;
  QTimer::singleShot(std::chrono::milliseconds(static_cast<long>(seconds * 1000)), &loop,
                     &QEventLoop::quit);
  loop.exec();
}

}  // namespace

int SoundGapBench(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if ((mode != "sound-gap-deskloop" && mode != "sound-gap-mpv") || argc < 4 || argc > 5) return -1;
  const double seconds = std::atof(argv[2]);
  std::vector<std::string> files{argv[3]};
  if (argc == 5) files.emplace_back(argv[4]);
  linux_tests::SoundServer server;
  if (!server.Ok()) {
    std::fprintf(stderr, "no sound server\n");
    return 1;
  }
  linux_tests::Recorder recorder;
  if (mode == "sound-gap-mpv")
    MpvPlayList(files, seconds);
  else
    PlayInDeskloop(files, seconds);
  const linux_tests::Recording r = recorder.Stop();
  // Between the first sound and the last: the silence before the start and
  // after the close are no hand-overs.
  for (double ms : r.SilencesMs(r.FirstSound(), r.LastSound() - 0.005)) std::printf("%.0f\n", ms);
  std::printf("lost %.1f\n", (r.wallSeconds - r.Seconds()) * 1000);
  return 0;
}

}  // namespace deskloop::bench
