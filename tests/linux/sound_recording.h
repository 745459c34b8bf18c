// What a real sound server plays, as the user hears it: the PulseAudio
// server named by PULSE_SERVER, or one started here with a null sink when
// none is named, and a recording of its default sink's monitor (parec, 48 kHz
// mono). The tests and benchmarks read gaps and skips from the recording,
// never from mpv's own positions.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace deskloop::linux_tests {

// A sound server for this process: PULSE_SERVER's, else a pulseaudio of its
// own (a null sink, its own runtime folder) that PULSE_SERVER then names
// until it is stopped.
class SoundServer {
 public:
  SoundServer();
  ~SoundServer();
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;
  bool Ok() const { return ok_; }

 private:
  pid_t pid_ = -1;
  std::string dir_;
  bool ok_ = false;
};

// The samples, from the start of the recording on.
struct Recording {
  static constexpr int kRate = 48000;
  std::vector<std::int16_t> samples;
  double wallSeconds = 0;  // from the first sample read to the stop

  double Seconds() const { return static_cast<double>(samples.size()) / kRate; }
  // Where sound is first and last heard, in seconds from the start; -1 when
  // never.
  double FirstSound() const;
  double LastSound() const;
  // Each silence (RMS of each 1 ms below the threshold) of 10 ms or more
  // that starts within [from, to), in milliseconds; and the longest of them
  // (0 when none).
  struct Silence {
    double at, ms;  // its start in seconds from the recording's, its length
  };
  std::vector<Silence> Silences(double from, double to) const;
  std::vector<double> SilencesMs(double from, double to) const;
  double LongestSilenceMs(double from, double to) const;
  // The frequency of a tone at a time, from its zero crossings over 100 ms.
  double FrequencyAt(double at) const;
};

// parec on the default sink's monitor while it lives.
class Recorder {
 public:
  Recorder();
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  bool Ok() const { return pid_ > 0; }
  // Seconds of the recording so far, as the wall clock has it.
  double Now() const;
  Recording Stop();

 private:
  pid_t pid_ = -1;
  std::string path_;
  std::chrono::steady_clock::time_point started_{};
};

}  // namespace deskloop::linux_tests
