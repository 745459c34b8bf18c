/*
 * Finds the window that the player is put into on the desktop. FindDesktopWindow enumerates
 * top-level windows with FindProgmanProc, then the chosen window's children with FindIconViewProc.
 * Both lambdas write one Found, so when no child matches, the top-level handle is returned. Class
 * and caption come back as strings cut at their first zero byte.
 */
#include "desktop/window_lookup.h"

#include <cstring>
#include <vector>

#include "app/checked_arith.h"
#include "platform/window_system.h"

namespace deskloop {

namespace {
constexpr std::size_t kClassBufferSize = 257;
// Smaller than the buffer, so the buffer's final bytes keep the zero fill.
constexpr int kClassMaxCount = 255;

std::string UpToZero(const std::vector<char>& buffer) {
  return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}
}  // namespace

std::string GetWindowClass(IWindowSystem& windows, Hwnd Handle) {
  std::vector<char> buffer(kClassBufferSize, '\0');
  windows.GetClassNameA(Handle, buffer.data(), kClassMaxCount);
  return UpToZero(buffer);
}

std::string GetWindowCaption(IWindowSystem& windows, Hwnd Handle) {
  // The extra 1 leaves room for the terminator; a length below zero gives n of at most 0 and an
  // empty caption.
  const int n = CheckedAdd(windows.GetWindowTextLengthA(Handle), 1);
  if (n <= 0) return {};
  std::vector<char> buffer(static_cast<std::size_t>(n), '\0');
  windows.GetWindowTextA(Handle, buffer.data(), n);
  return UpToZero(buffer);
}

bool FindProgmanProc(IWindowSystem& windows, Hwnd Handle, Hwnd& Found) {
  if (!windows.IsWindowVisible(Handle)) return true;
  // The caption is read only for a matching class.
  if (GetWindowClass(windows, Handle) == "Progman" &&
      GetWindowCaption(windows, Handle) == "Program Manager")
    Found = Handle;
  return true;  // every top-level window is visited; the last match wins
}

bool FindIconViewProc(IWindowSystem& windows, Hwnd Handle, Hwnd& Found) {
  if (GetWindowClass(windows, Handle) == "SysListView32") {
    Found = Handle;
    return false;
  }
  return true;
}

Hwnd FindDesktopWindow(IWindowSystem& windows) {
  Hwnd Found = 0;
  windows.EnumWindows([&](Hwnd h) { return FindProgmanProc(windows, h, Found); });
  // Found still holds the top-level window here; FindIconViewProc overwrites it only on a match.
  if (Found != 0)
    windows.EnumChildWindows(Found, [&](Hwnd h) { return FindIconViewProc(windows, h, Found); });
  return Found;
}

}  // namespace deskloop
