// The benchmark's measurements, each run in a process of its own.
#pragma once

#include <string>
#include <vector>

namespace deskloop::bench {

// Milliseconds from the end of one entry (its last frame shown) to the
// first frame of the next, for each hand-over.
std::vector<double> DeskloopGaps(const std::string& a, const std::string& b, int handovers);
std::vector<double> MpvPlaylistGaps(const std::string& a, const std::string& b, int handovers);

struct Usage {
  double cpuSeconds = 0;
  long peakKiB = 0;
  int width = 0, height = 0;  // the picture's rectangle
};
// CPU time of the seconds after the first frame; the peak memory of the
// whole run. desktop: the box checked, the picture covering the work area;
// else in the window. uncut: the player's window as large as its whole
// rectangle, as before the picture was cut to what is seen.
Usage DeskloopPlay(const std::string& clip, double seconds, bool desktop, bool uncut = false);
// mpv alone with the player's output: in a window of width x height, or
// full screen with the picture cut to fill it (--fs --panscan=1).
Usage MpvPlay(const std::string& clip, double seconds, int width, int height, bool fullScreen);

// The resident memory (KiB) after the first 100 hand-overs and after the
// last, the program on the desktop.
struct Soak {
  long afterFirstKiB = 0, afterLastKiB = 0;
  int handovers = 0;
};
Soak DeskloopSoak(const std::string& a, const std::string& b, int handovers);

// mpv alone playing the list over and over for the seconds, its sound
// through PulseAudio.
void MpvPlayList(const std::vector<std::string>& files, double seconds);

// cover_bench.cpp: the cover modes; sound_gap_bench.cpp: the sound's
// hand-over gaps. -1 for another mode.
int CoverBench(int argc, char** argv);
int SoundGapBench(int argc, char** argv);

// User and system time of this process so far, and its peak memory.
Usage ProcessUsage();
long ResidentKiB();

}  // namespace deskloop::bench
