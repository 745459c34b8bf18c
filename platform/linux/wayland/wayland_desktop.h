// The layer shell's picture, and the desktop settings on a Wayland desktop
// with the layer shell (own_desktop.h: values of this process, the colour
// the surface's backdrop).
// Implements: the connection, following Qt's primary screen; the settings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/linux/own_desktop.h"
#include "platform/linux/wayland/desktop_picture.h"

namespace deskloop::linux_platform {

// The layer shell's picture when the session is Wayland and the compositor
// offers it (layer_wallpaper.h), following Qt's primary screen; else null.
std::unique_ptr<DesktopPicture> ConnectDesktopPicture();

// The work area is the whole of the output the picture is (or was last)
// on, as the surface lies under any panel; before the compositor has said,
// the primary screen's.
class WaylandDesktopSettings final : public OwnDesktopSettings {
 public:
  explicit WaylandDesktopSettings(DesktopPicture& picture);
};

}  // namespace deskloop::linux_platform
