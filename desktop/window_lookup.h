// Finding the window that shows the desktop's icons: the visible "Progman"
// window captioned "Program Manager", and the first "SysListView32" below it.
#pragma once

#include <string>

#include "platform/types.h"

namespace deskloop {

class IWindowSystem;

std::string GetWindowClass(IWindowSystem& windows, Hwnd Handle);
std::string GetWindowCaption(IWindowSystem& windows, Hwnd Handle);
// Enumeration callbacks; both write into the caller's one Found variable.
// They return true to go on.
bool FindProgmanProc(IWindowSystem& windows, Hwnd Handle, Hwnd& Found);
bool FindIconViewProc(IWindowSystem& windows, Hwnd Handle, Hwnd& Found);
// The icon list view, else the program-manager window, else 0.
Hwnd FindDesktopWindow(IWindowSystem& windows);

}  // namespace deskloop
