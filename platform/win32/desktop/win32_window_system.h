// The window-system calls on user32, one to one.
//
// Implements: EnumWindows and EnumChildWindows (through a thunk that carries
// the visitor; an error raised by it stops the enumeration and is raised
// again once the system has returned), IsWindowVisible, GetClassNameA,
// GetWindowTextLengthA, GetWindowTextA, SetParent, GetParent, ScreenToClient
// (as MapWindowPoints from the screen), PostMessageA.
// For a player's window kept on a composed desktop (desktop_picture.h),
// SetParent, GetParent and IsWindowVisible answer as the program set it.
// Lacks: nothing of the interface.
#pragma once

#include "platform/window_system.h"

namespace deskloop::win32 {

class DesktopPictures;

class Win32WindowSystem final : public IWindowSystem {
 public:
  // pictures: the players' windows to answer for; null: none.
  explicit Win32WindowSystem(DesktopPictures* pictures = nullptr) : pictures_(pictures) {}
  void EnumWindows(const WindowVisitor& visit) override;
  void EnumChildWindows(Hwnd parent, const WindowVisitor& visit) override;
  bool IsWindowVisible(Hwnd window) override;
  int GetClassNameA(Hwnd window, char* buffer, int maxCount) override;
  int GetWindowTextLengthA(Hwnd window) override;
  int GetWindowTextA(Hwnd window, char* buffer, int maxCount) override;
  Hwnd SetParent(Hwnd child, Hwnd newParent) override;
  Hwnd GetParent(Hwnd window) override;
  bool ScreenToClient(Hwnd window, Point* point) override;
  bool PostMessageA(Hwnd window, std::uint32_t message, std::uintptr_t wParam,
                    std::intptr_t lParam) override;

 private:
  DesktopPictures* pictures_;
};

}  // namespace deskloop::win32
