/*
 * Forwards the window-system interface to user32, converting between the program's Hwnd and HWND.
 * Enumeration carries the visitor in a Thunk passed as LPARAM. The callback catches anything the
 * visitor throws and stops the system's enumeration, and the caller rethrows it once the system
 * returns. When a DesktopPictures registry was given, SetParent, GetParent and IsWindowVisible ask
 * it first and fall back to user32 only when it does not answer for that window.
 */
#include "platform/win32/desktop/win32_window_system.h"

#include <exception>

#include "platform/win32/desktop/desktop_picture.h"
#include "platform/win32/win32_handles.h"

namespace deskloop::win32 {

namespace {

// No C++ exception may unwind through the system's enumeration: it is kept
// here, the enumeration is stopped, and it is raised again afterwards.
struct Thunk {
  const WindowVisitor* visit;
  std::exception_ptr error;
};

BOOL CALLBACK Visit(HWND window, LPARAM param) {
  auto* thunk = reinterpret_cast<Thunk*>(param);
  try {
    // A visitor returning false stops the enumeration, just as FALSE does for user32.
    return (*thunk->visit)(FromHwnd(window)) ? TRUE : FALSE;
  } catch (...) {
    thunk->error = std::current_exception();
    // FALSE ends the system's walk, so no further window is visited after a throw.
    return FALSE;
  }
}

}  // namespace

void Win32WindowSystem::EnumWindows(const WindowVisitor& visit) {
  Thunk thunk{&visit, nullptr};
  ::EnumWindows(Visit, reinterpret_cast<LPARAM>(&thunk));
  // Rethrown here, outside the system's callback frame, with its original type kept.
  if (thunk.error) std::rethrow_exception(thunk.error);
}

void Win32WindowSystem::EnumChildWindows(Hwnd parent, const WindowVisitor& visit) {
  Thunk thunk{&visit, nullptr};
  ::EnumChildWindows(ToHwnd(parent), Visit, reinterpret_cast<LPARAM>(&thunk));
  if (thunk.error) std::rethrow_exception(thunk.error);
}

bool Win32WindowSystem::IsWindowVisible(Hwnd window) {
  bool visible = false;
  // A picture kept in the wallpaper layer reads as hidden. For any other window the registry
  // answers false, and user32 is asked instead.
  if (pictures_ && pictures_->VisibleOf(ToHwnd(window), &visible)) return visible;
  return ::IsWindowVisible(ToHwnd(window)) != FALSE;
}

int Win32WindowSystem::GetClassNameA(Hwnd window, char* buffer, int maxCount) {
  return ::GetClassNameA(ToHwnd(window), buffer, maxCount);
}

int Win32WindowSystem::GetWindowTextLengthA(Hwnd window) {
  return ::GetWindowTextLengthA(ToHwnd(window));
}

int Win32WindowSystem::GetWindowTextA(Hwnd window, char* buffer, int maxCount) {
  return ::GetWindowTextA(ToHwnd(window), buffer, maxCount);
}

Hwnd Win32WindowSystem::SetParent(Hwnd child, Hwnd newParent) {
  HWND previous = nullptr;
  // For a kept picture, the parent the program set is stored and the one it set before is
  // returned, wherever the window really sits.
  if (pictures_ && pictures_->SetParentOf(ToHwnd(child), ToHwnd(newParent), &previous))
    return FromHwnd(previous);
  return FromHwnd(::SetParent(ToHwnd(child), ToHwnd(newParent)));
}

Hwnd Win32WindowSystem::GetParent(Hwnd window) {
  HWND parent = nullptr;
  if (pictures_ && pictures_->ParentOf(ToHwnd(window), &parent)) return FromHwnd(parent);
  return FromHwnd(::GetParent(ToHwnd(window)));
}

bool Win32WindowSystem::ScreenToClient(Hwnd window, Point* point) {
  if (!point) return false;
  // A zero window leaves the point unchanged and reports success.
  if (window == 0) return true;
  // MapWindowPoints, not ScreenToClient: it also mirrors for a right-to-left
  // parent. Its answer of 0 is also a zero offset, hence the last error.
  POINT p{point->x, point->y};
  // Cleared first, so that a zero return with no error set reads as a zero offset, such as a
  // window whose client origin lies at the screen's 0,0.
  SetLastError(0);
  if (::MapWindowPoints(HWND_DESKTOP, ToHwnd(window), &p, 1) == 0 && GetLastError() != 0)
    return false;
  *point = {p.x, p.y};
  return true;
}

bool Win32WindowSystem::PostMessageA(Hwnd window, std::uint32_t message, std::uintptr_t wParam,
                                     std::intptr_t lParam) {
  return ::PostMessageA(ToHwnd(window), message, static_cast<WPARAM>(wParam),
                        static_cast<LPARAM>(lParam)) != FALSE;
}

}  // namespace deskloop::win32
