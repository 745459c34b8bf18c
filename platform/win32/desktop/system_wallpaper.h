// The system's one wallpaper path (SPI_GETDESKWALLPAPER and
// SPI_SETDESKWALLPAPER), as every part of the platform but the crash
// restore reads and writes it: with room for the longest path Windows has.
//
// Implements: the read into a 32768-character buffer, and the write with
// the caller's update flags. Lacks: a wallpaper per monitor and a
// slideshow, which this single path does not describe.
#pragma once

#include <windows.h>

#include <string>

#include "platform/win32/restore/restore_record.h"

namespace deskloop::win32 {

// bufferChars: the room offered to the system, terminator included.
bool ReadSystemWallpaper(std::wstring* path, UINT winIni = 0,
                         std::size_t bufferChars = kPathChars);
bool WriteSystemWallpaper(const std::wstring& path, UINT winIni = 0);

// A store of a test's own in place of the system's: Wine keeps no more than
// 259 characters of a path, so longer ones are seen only there. Null: the
// system's again.
struct WallpaperStoreForTesting {
  bool (*read)(std::wstring* path, UINT bufferChars);
  bool (*write)(const std::wstring& path);
};
void ReplaceSystemWallpaperForTesting(const WallpaperStoreForTesting* store);

}  // namespace deskloop::win32
