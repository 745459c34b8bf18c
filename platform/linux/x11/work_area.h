// The desktop's work area on X: the primary monitor's rectangle intersected
// with _NET_WORKAREA of _NET_CURRENT_DESKTOP, on the connection given.
//
// The primary monitor is RandR 1.5's primary monitor (else its first), else
// the primary output's CRTC, else the root window's current size, read from
// the server each time (a resize by xrandr shows at once). _NET_WORKAREA
// spans every monitor, so on two side by side it alone would give the
// picture both.
//
// Implements: the rectangle, and the primary monitor's own. Lacks: struts of
// panels on other monitors that cut into the primary one (_NET_WORKAREA is
// one rectangle for all).
#pragma once

#include "platform/types.h"

struct _XDisplay;

namespace deskloop::linux_platform {

Rect PrimaryWorkArea(_XDisplay* d, unsigned long root);

// The primary monitor's rectangle as above (the monitor, not its work
// area), in root coordinates.
Rect PrimaryMonitorArea(_XDisplay* d, unsigned long root);

}  // namespace deskloop::linux_platform
