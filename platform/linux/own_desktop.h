// The desktop settings where the picture on the desktop is a surface or a
// window of this program's own (the layer shell's surface, the desktop
// window on XWayland): the wallpaper and the colour are values of this
// process, as nothing of the user's desktop is changed there (the picture
// goes on leaving, and the user's background shows again), so there is
// nothing to put back and nothing for the guardian to do; XWayland's root,
// which no compositor shows, is not touched, nor any desktop's settings
// (GNOME's org.gnome.desktop.background). The colour set is the backdrop
// the picture shows where the video does not reach.
// Implements: IDesktopSettings, the work area asked of the way in use.
// Lacks: the user's real wallpaper and colour, which neither tells: both
// read empty and black until set.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/desktop_settings.h"

namespace deskloop::linux_platform {

class OwnDesktopSettings : public IDesktopSettings {
 public:
  // backdrop: told each colour set (COLORREF); workArea: the rectangle the
  // picture is placed in, false when unknown.
  OwnDesktopSettings(std::function<void(std::uint32_t)> backdrop,
                     std::function<bool(Rect*)> workArea)
      : backdrop_(std::move(backdrop)), workArea_(std::move(workArea)) {}

  bool GetDeskWallpaper(char* buffer, std::uint32_t length, std::uint32_t winIni) override;
  bool SetDeskWallpaper(const char* path, std::uint32_t winIni) override;
  bool GetWorkArea(Rect* area) override { return area && workArea_(area); }
  std::uint32_t GetSysColor(int index) override;
  bool SetSysColors(int count, const int* elements, const std::uint32_t* colors) override;

 private:
  std::function<void(std::uint32_t)> backdrop_;
  std::function<bool(Rect*)> workArea_;
  std::string wallpaper_;
  std::uint32_t colour_ = 0;
};

}  // namespace deskloop::linux_platform
