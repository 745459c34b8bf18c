// The desktop settings on user32: SystemParametersInfoA for the wallpaper
// and the work area, GetSysColor and SetSysColors for the desktop colour.
// Lacks: nothing of the interface.
#pragma once

#include "platform/desktop_settings.h"

namespace deskloop::win32 {

class Win32DesktopSettings final : public IDesktopSettings {
 public:
  bool GetDeskWallpaper(char* buffer, std::uint32_t length, std::uint32_t winIni) override;
  bool SetDeskWallpaper(const char* path, std::uint32_t winIni) override;
  bool GetWorkArea(Rect* area) override;
  std::uint32_t GetSysColor(int index) override;
  bool SetSysColors(int count, const int* elements, const std::uint32_t* colors) override;
};

}  // namespace deskloop::win32
