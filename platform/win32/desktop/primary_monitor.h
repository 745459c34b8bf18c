// The primary monitor's rectangle, which the picture behind the icons is
// cut to: the layer it lies in spans the virtual screen, and the picture,
// which covers the primary's work area with its aspect ratio kept,
// overhangs onto the monitors beside it.
//
// Implements: the monitor (not its work area), in the virtual screen's
// physical pixels: the program is per-monitor DPI aware, so a primary at
// 150 % beside one at 100 % is answered in its own pixels, as the work area
// and the layer's coordinates are.
// Lacks: nothing; Wine has one monitor, so tests answer for the system.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>

namespace deskloop::win32 {

// MonitorFromPoint(0,0, MONITOR_DEFAULTTOPRIMARY)'s rcMonitor; none when
// the system does not say.
std::optional<RECT> PrimaryMonitorRect();

// Tests only: the system's monitors replaced; an empty function puts the
// system's answer back.
using PrimaryMonitorQuery = std::function<std::optional<RECT>()>;
void ReplacePrimaryMonitorQueryForTesting(PrimaryMonitorQuery query);

}  // namespace deskloop::win32
