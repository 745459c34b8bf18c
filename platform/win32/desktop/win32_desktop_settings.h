// The desktop settings on user32: SystemParametersInfoW for the wallpaper
// and the work area, GetSysColor and SetSysColors for the desktop colour.
//
// Implements: the wallpaper's 8-bit interface over the system's UTF-16
// path, exact both ways: the text handed out for a path the code page
// cannot hold, or one too long for the caller's buffer, sets that same
// path again (WallpaperNames). Every change is noted first, so a crash puts
// the desktop back (crash_restore). Where one path does not say it all (a
// wallpaper per monitor, a slideshow), what IDesktopWallpaper answered with
// the text handed out is put back with that text (desktop_wallpapers.h).
// Lacks: nothing of the interface. The system itself may keep no more than
// MAX_PATH characters of a wallpaper path (Wine does).
#pragma once

#include <memory>
#include <string>

#include "platform/desktop_settings.h"
#include "platform/win32/desktop/desktop_wallpapers.h"
#include "platform/win32/desktop/wallpaper_names.h"

namespace deskloop::win32 {

class Win32DesktopSettings final : public IDesktopSettings {
 public:
  // codePage: the one of the 8-bit paths; the system's unless a test says.
  explicit Win32DesktopSettings(UINT codePage = CP_ACP) : names_(codePage) {}

  bool GetDeskWallpaper(char* buffer, std::uint32_t length, std::uint32_t winIni) override;
  bool SetDeskWallpaper(const char* path, std::uint32_t winIni) override;
  bool GetWorkArea(Rect* area) override;
  std::uint32_t GetSysColor(int index) override;
  bool SetSysColors(int count, const int* elements, const std::uint32_t* colors) override;

 private:
  WallpaperNames names_;
  // The wallpapers beyond the single path, read with the text last handed
  // out.
  std::string handedOut_;
  std::shared_ptr<const WallpaperSet> handedOutSet_;
};

}  // namespace deskloop::win32
