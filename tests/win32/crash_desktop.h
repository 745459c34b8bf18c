// What the crash tests and deskloop_crash_desktop.exe agree on.
#pragma once

#include <windows.h>

namespace testing_win32 {

// The exit code of a crash, from the filter the program's filter hands on to.
inline constexpr UINT kCrashExit = 0xDE5C;
// The exit code of the endings that no filter sees, as TerminateProcess.
inline constexpr UINT kKilledExit = 0xDE5D;
// What after-restore sets once the program has put the desktop back.
inline constexpr wchar_t kLaterWallpaper[] = L"C:\\windows\\deskloop-later.bmp";
inline constexpr COLORREF kLaterColour = 0x00030201;

}  // namespace testing_win32
