// The plain grey window class the cover tests put over the program.
#pragma once

#include <windows.h>

namespace testing_win32 {

inline const wchar_t kCoverTestClass[] = L"DeskloopCoverTest";

inline void RegisterCoverTestClass() {
  static const bool done = [] {
    WNDCLASSW c{};
    c.lpfnWndProc = DefWindowProcW;
    c.hInstance = GetModuleHandleW(nullptr);
    c.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    c.lpszClassName = kCoverTestClass;
    return RegisterClassW(&c) != 0;
  }();
  (void)done;
}

}  // namespace testing_win32
