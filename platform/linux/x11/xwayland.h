// Whether the X server is XWayland: a Wayland compositor's, which shows
// its windows as it chooses and its root nowhere, even where the session
// does not say so (WAYLAND_DISPLAY unset).
// Implements: XWayland's own extension ("XWAYLAND", from xserver 21.1),
// else RandR outputs named as XWayland names them (XWAYLAND0, ...).
// Lacks: an XWayland that names its outputs after the compositor's and
// lacks the extension (none known).
#pragma once

struct _XDisplay;

namespace deskloop::linux_platform {

bool IsXWayland(_XDisplay* d);

}  // namespace deskloop::linux_platform
