// The desktop settings the program reads and changes: the wallpaper and the
// work area (SystemParametersInfoA), and the desktop colour (GetSysColor,
// SetSysColors). Paths are 8-bit in the system code page. Colours are
// 0x00BBGGRR.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace deskloop {

inline constexpr int kColorBackground = 1;  // COLOR_BACKGROUND

class IDesktopSettings {
 public:
  virtual ~IDesktopSettings() = default;

  // SPI_GETDESKWALLPAPER: at most length characters, terminator included,
  // into buffer. winIni is the update-flags argument.
  virtual bool GetDeskWallpaper(char* buffer, std::uint32_t length,
                                std::uint32_t winIni) = 0;
  // SPI_SETDESKWALLPAPER: path is never null; an empty text means no
  // wallpaper.
  virtual bool SetDeskWallpaper(const char* path, std::uint32_t winIni) = 0;
  // SPI_GETWORKAREA of the primary screen.
  virtual bool GetWorkArea(Rect* area) = 0;
  virtual std::uint32_t GetSysColor(int index) = 0;
  virtual bool SetSysColors(int count, const int* elements,
                            const std::uint32_t* colors) = 0;
};

}  // namespace deskloop
