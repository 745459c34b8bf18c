// The desktop windows: top-level windows (children of the root window) of
// _NET_WM_WINDOW_TYPE_DESKTOP, or the frames a reparenting window manager
// puts around them, as a file manager's or a desktop environment's desktop
// draws them over the root window.
//
// Implements: the topmost viewable one, found level by level in a few
// round trips. Lacks: clients nested deeper than one wrapper in a frame.
#pragma once

#include <vector>

struct _XDisplay;

namespace deskloop::linux_platform {

// Of topLevels (bottom to top, as the root lists them), the topmost
// viewable desktop window, or 0 when there is none.
unsigned long TopDesktopWindow(_XDisplay* d, const std::vector<unsigned long>& topLevels);
unsigned long TopDesktopWindow(_XDisplay* d, unsigned long root);

}  // namespace deskloop::linux_platform
