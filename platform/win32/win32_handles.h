// The interface's opaque window handles as Win32 HWNDs and back.
#pragma once

#include <windows.h>

#include "platform/types.h"

namespace deskloop::win32 {

inline HWND ToHwnd(Hwnd h) { return reinterpret_cast<HWND>(h); }
inline Hwnd FromHwnd(HWND h) { return reinterpret_cast<Hwnd>(h); }

}  // namespace deskloop::win32
