/*
 * Passes each IDesktopSettings call straight to its ANSI user32 counterpart and turns the BOOL
 * result into bool. Wallpaper paths are system-code-page text, and winIni carries the SPI update
 * flags through unchanged.
 */
#include "platform/win32/win32_desktop_settings.h"

#include <windows.h>

#include <vector>

namespace deskloop::win32 {

bool Win32DesktopSettings::GetDeskWallpaper(char* buffer, std::uint32_t length,
                                            std::uint32_t winIni) {
  return SystemParametersInfoA(SPI_GETDESKWALLPAPER, length, buffer, winIni) != FALSE;
}

bool Win32DesktopSettings::SetDeskWallpaper(const char* path, std::uint32_t winIni) {
  return SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(path), winIni) !=
         FALSE;
}

bool Win32DesktopSettings::GetWorkArea(Rect* area) {
  RECT r{};
  const bool ok = SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0) != FALSE;
  // The area is written even when the call fails, in which case it gets the all-zero rectangle r
  // started as; a null area only reports success or failure.
  if (area) *area = Rect{r.left, r.top, r.right, r.bottom};
  return ok;
}

std::uint32_t Win32DesktopSettings::GetSysColor(int index) { return ::GetSysColor(index); }

bool Win32DesktopSettings::SetSysColors(int count, const int* elements,
                                        const std::uint32_t* colors) {
  // With no colours, SetSysColors is still called with a count of 0, and colors is never read.
  if (count <= 0) return ::SetSysColors(0, elements, nullptr) != FALSE;
  // COLORREF is a DWORD, not the same type as std::uint32_t.
  std::vector<COLORREF> values(colors, colors + count);
  return ::SetSysColors(count, elements, values.data()) != FALSE;
}

}  // namespace deskloop::win32
