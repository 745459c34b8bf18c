// The desktop settings on a Wayland desktop with the layer shell: the
// wallpaper and the colour are values of this process, as nothing of the
// user's desktop is changed there (the picture is a surface of its own over
// the user's wallpaper program, destroyed on leaving), so there is nothing
// to put back and nothing for the guardian to do; XWayland's root, which no
// compositor shows, is not touched. The colour set is the backdrop the
// picture shows where the video does not cover the output.
// Implements: IDesktopSettings. The work area is the whole of the output the
// picture is (or was last) on, else the primary screen.
// Lacks: the user's real wallpaper and colour, which Wayland does not
// tell: both read empty and black until set.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/desktop_settings.h"
#include "platform/linux/wayland/desktop_picture.h"

namespace deskloop::linux_platform {

// The layer shell's picture when the session is Wayland and the compositor
// offers it (layer_wallpaper.h), following Qt's primary screen; else null.
std::unique_ptr<DesktopPicture> ConnectDesktopPicture();

class WaylandDesktopSettings final : public IDesktopSettings {
 public:
  explicit WaylandDesktopSettings(DesktopPicture& picture) : picture_(picture) {}

  bool GetDeskWallpaper(char* buffer, std::uint32_t length, std::uint32_t winIni) override;
  bool SetDeskWallpaper(const char* path, std::uint32_t winIni) override;
  bool GetWorkArea(Rect* area) override;
  std::uint32_t GetSysColor(int index) override;
  bool SetSysColors(int count, const int* elements, const std::uint32_t* colors) override;

 private:
  DesktopPicture& picture_;
  std::string wallpaper_;
  std::uint32_t colour_ = 0;
};

}  // namespace deskloop::linux_platform
