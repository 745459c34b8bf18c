/*
 * Implements the simulated desktop settings calls over the public fields of SimDesktopSettings.
 * The wallpaper is copied out truncated to the caller's buffer and replaced whole on set. The work
 * area is a stored rectangle that the scenario may recompute from the monitors, and the desktop
 * background is the only system colour kept. The wallpaper setter and colour changes each write a
 * trace line.
 */
#include "platform/sim/sim_desktop.h"

#include <algorithm>
#include <climits>

#include "platform/shared/text_buffer.h"

namespace deskloop::sim {

bool SimDesktopSettings::GetDeskWallpaper(char* buffer, std::uint32_t length, std::uint32_t) {
  if (!buffer || length == 0) return false;
  // CopyToBuffer takes an int, so huge lengths are clamped to INT_MAX; truncation still reports
  // success, e.g. length 1 yields only the terminator and true.
  CopyToBuffer(wallpaper, buffer, static_cast<int>(std::min<std::uint32_t>(length, INT_MAX)));
  return true;
}

bool SimDesktopSettings::SetDeskWallpaper(const char* path, std::uint32_t) {
  // A null path is what the program must never pass; the trace shows it.
  if (!path) {
    trace_.Line("set wallpaper (null)");
    return false;
  }
  wallpaper = path;
  trace_.Line("set wallpaper " + Quoted(wallpaper));
  return true;
}

void SimDesktopSettings::WorkAreaFromMonitors() {
  if (monitors.empty()) return;
  // The first monitor stands in when none is marked primary; when several are marked, the loop
  // keeps the last of them.
  const SimMonitor* primary = &monitors.front();
  for (const SimMonitor& m : monitors)
    if (m.primary) primary = &m;
  // Wrapped as the system's arithmetic would be: the scenario's sizes may
  // be anything.
  const auto bottom = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(primary->area.bottom) - static_cast<std::uint32_t>(kSimTaskbarHeight));
  // With the default 1280 x 1024 monitor, bottom is 1024 - 40 = 984, the default work area; a
  // bottom that lands above top is raised to top, giving zero height rather than negative.
  workArea = {primary->area.left, primary->area.top, primary->area.right,
              std::max(primary->area.top, bottom)};
}

bool SimDesktopSettings::GetWorkArea(Rect* area) {
  if (!area) return false;
  *area = workArea;
  return true;
}

std::uint32_t SimDesktopSettings::GetSysColor(int index) {
  // Only the background index has a stored value; every other index reads 0.
  return index == kColorBackground ? desktopColor : 0;
}

bool SimDesktopSettings::SetSysColors(int count, const int* elements,
                                      const std::uint32_t* colors) {
  // Both arrays are read for count entries; entries for other colours are skipped without a trace
  // line, and the call returns true whatever they hold.
  for (int i = 0; i < count; ++i) {
    if (elements[i] != kColorBackground) continue;
    desktopColor = colors[i];
    trace_.Line("set desktopcolor " + Hex8(desktopColor));
  }
  return true;
}

}  // namespace deskloop::sim
