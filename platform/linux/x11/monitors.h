// The monitors RandR 1.5 reports on a screen (xrandr --setmonitor makes
// them on one Xvfb screen), each with its rectangle in root coordinates.
//
// Implements: the active monitors, in the server's order, in one round
// trip. Lacks: servers below RandR 1.5 (none listed then; the caller falls
// back to an output's CRTC or the screen).
#pragma once

#include <vector>

#include "platform/types.h"

struct xcb_connection_t;

namespace deskloop::linux_platform {

struct MonitorArea {
  Rect area;
  bool primary = false;
};

// Empty when the server cannot say. The error of a server that cannot is
// taken here, so that none reaches the connection's event queue.
std::vector<MonitorArea> RandrMonitors(xcb_connection_t* c, unsigned long root);

}  // namespace deskloop::linux_platform
