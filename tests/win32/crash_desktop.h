// What the crash tests and deskloop_crash_desktop.exe agree on.
#pragma once

#include <windows.h>

namespace testing_win32 {

// The exit code of a crash, from the filter the program's filter hands on to.
inline constexpr UINT kCrashExit = 0xDE5C;
// What after-restore sets once the program has put the desktop back.
inline constexpr wchar_t kLaterWallpaper[] = L"C:\\windows\\deskloop-later.bmp";
inline constexpr COLORREF kLaterColour = 0x00030201;

}  // namespace testing_win32
