// The 8-bit texts the program holds for file names that reach it in UTF-16
// (the command line, drops, a later start's hand-off): the wallpaper's round
// trip of names (wallpaper_names.h), one store for the process, so that the
// text of a name the code page lacks still opens that very file when the
// player is given it (Win32FormLibrary::ToWide).
// Lacks: two such names with the same text (both '?' where the code page
// has no character) open the one handed out last.
#pragma once

#include "platform/win32/desktop/wallpaper_names.h"

namespace deskloop::win32 {

// A playlist's worth: room for a large folder of such names.
inline constexpr std::size_t kFileNamesRemembered = 4096;
// The longest entry the playlist reads back, in bytes.
inline constexpr std::size_t kEntryBytes = 4095;

WallpaperNames& FileNames();

}  // namespace deskloop::win32
