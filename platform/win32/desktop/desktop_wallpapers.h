// The desktop's wallpapers as Windows 8 and later keep them
// (IDesktopWallpaper): one per monitor, or a slideshow, which the single
// path of SPI_GETDESKWALLPAPER does not describe.
//
// Implements: what is there read before the program blanks the desktop
// (each monitor's wallpaper; a running slideshow's items and options), and
// put back through the same interface after the program's own restore of
// the single path, where it has no single answer. Where the interface is
// not registered (Windows 7, Wine), the single path alone, as before, and
// COM is not asked.
// Lacks: a slideshow is not held while the picture is on the desktop (the
// interface has no pause); the crash restore and its watch put back the
// single path only; Windows Spotlight on the desktop has no documented
// interface to read or set, so only the path the single call answers for
// it comes back.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <memory>

namespace deskloop::win32 {

class WallpaperSet;

// What the interface answers now; null where it is not there, or where one
// path says it all (one wallpaper for every monitor and no slideshow).
std::shared_ptr<const WallpaperSet> ReadWallpaperSet();

// Each monitor's wallpaper, or the slideshow, as read.
void PutBackWallpaperSet(const WallpaperSet& set);

// Makes the interface in place of CoCreateInstance, for a test's stand-in
// (an IDesktopWallpaper with a reference taken for the caller); null: the
// system's. Either way the interface is asked for only where its class is
// registered.
using DesktopWallpaperCreation = HRESULT (*)(void** out);
void ReplaceDesktopWallpaperCreationForTesting(DesktopWallpaperCreation create);

}  // namespace deskloop::win32
