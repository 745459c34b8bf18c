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
  int width = 0, height = 0;  // the picture's rectangle on screen
};
Usage DeskloopPlay(const std::string& clip, double seconds);
Usage MpvPlay(const std::string& clip, double seconds, int width, int height);

// User and system time of this process so far, and its peak memory.
Usage ProcessUsage();

}  // namespace deskloop::bench
