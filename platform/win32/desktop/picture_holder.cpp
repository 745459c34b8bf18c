/*
 * Makes the hidden layered child that holds the control's window. The class is registered on first
 * use, and each call then creates a zero-sized child of owner, sets it fully opaque and returns
 * it. Any failure along the way returns null.
 */
#include "platform/win32/desktop/picture_holder.h"

namespace deskloop::win32 {

namespace {

constexpr wchar_t kHolderClass[] = L"deskloop.PictureHolder";

// No background: the control's window covers all of it.
LRESULT CALLBACK HolderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) return 1;
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HWND MakePictureHolder(HWND owner) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  // If the class is found, an earlier call registered it; registering it again would fail, so only
  // the first call fills in wc.
  if (!GetClassInfoExW(instance, kHolderClass, &wc)) {
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = HolderProc;
    wc.hInstance = instance;
    wc.lpszClassName = kHolderClass;
    if (!RegisterClassExW(&wc)) return nullptr;
  }
  HWND holder = CreateWindowExW(WS_EX_LAYERED | WS_EX_NOACTIVATE, kHolderClass, L"",
                                WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0, owner, nullptr, instance,
                                nullptr);
  if (!holder) return nullptr;
  // A layered window shows nothing until its attributes are set.
  if (!SetLayeredWindowAttributes(holder, 0, 255, LWA_ALPHA)) {
    // A holder that could not take its alpha is destroyed rather than returned, so a non-null
    // result always has its attributes set.
    DestroyWindow(holder);
    return nullptr;
  }
  return holder;
}

}  // namespace deskloop::win32
