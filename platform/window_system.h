// The window-system calls the program makes (user32 on Windows).
//
// Text is 8-bit in the system code page. Counts and buffers follow the
// Win32 contracts: a buffer of maxCount bytes receives at most maxCount - 1
// characters and a terminating zero; the return value is the number of
// characters copied, 0 on failure.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/types.h"

namespace deskloop {

// Return true to go on enumerating, false to stop.
using WindowVisitor = std::function<bool(Hwnd)>;

inline constexpr std::uint32_t kWmApp = 0x8000;

class IWindowSystem {
 public:
  virtual ~IWindowSystem() = default;

  // Top-level windows, in the system's order.
  virtual void EnumWindows(const WindowVisitor& visit) = 0;
  // All descendants of parent, depth-first, in the system's order.
  virtual void EnumChildWindows(Hwnd parent, const WindowVisitor& visit) = 0;
  virtual bool IsWindowVisible(Hwnd window) = 0;
  virtual int GetClassNameA(Hwnd window, char* buffer, int maxCount) = 0;
  virtual int GetWindowTextLengthA(Hwnd window) = 0;
  virtual int GetWindowTextA(Hwnd window, char* buffer, int maxCount) = 0;
  // Returns the previous parent. A new parent of 0 is the desktop.
  virtual Hwnd SetParent(Hwnd child, Hwnd newParent) = 0;
  virtual Hwnd GetParent(Hwnd window) = 0;
  // Screen coordinates into window's client coordinates; a window of 0 is
  // the screen, which leaves the point as it is. False on failure, the
  // point unchanged.
  virtual bool ScreenToClient(Hwnd window, Point* point) = 0;
  // Queues the message for the window's thread; it is dispatched by the
  // message loop or by IApplication::ProcessMessages.
  virtual bool PostMessageA(Hwnd window, std::uint32_t message,
                            std::uintptr_t wParam, std::intptr_t lParam) = 0;
};

}  // namespace deskloop
