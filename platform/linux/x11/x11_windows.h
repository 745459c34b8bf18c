// The window system over Xlib, on Qt's own X connection.
//
// Implements: top-level windows as the root window's children (topmost
// first, as EnumWindows lists them), descendants depth-first, visibility as
// the map state (viewable: mapped with all ancestors; the player's picture
// kept on the desktop while hidden reads hidden), the class as WM_CLASS's
// class part, the caption as _NET_WM_NAME or else WM_NAME, SetParent as
// XReparentWindow keeping the position (a new parent of 0 is the root
// window), GetParent answering 0 for the root, ScreenToClient as a
// translation from the root window, and PostMessageA for the
// program's own windows. Lacks: posting to other programs' windows (false).
#pragma once

#include "platform/linux/linux_context.h"
#include "platform/window_system.h"

namespace deskloop::linux_platform {

class X11WindowSystem final : public IWindowSystem {
 public:
  explicit X11WindowSystem(LinuxContext& context) : context_(context) {}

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
  std::string Caption(Hwnd window);
  LinuxContext& context_;
};

}  // namespace deskloop::linux_platform
