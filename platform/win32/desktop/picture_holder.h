// A window of the program's own that holds the control's window behind the
// icons of Windows 11 24H2, for a control whose window refuses the layered
// style: Progman there shows a child only as a layered window with its
// alpha set, so the holder is that child and the control's window a plain
// child of it.
//
// Implements: the holder made hidden in the program's own window, layered
// with alpha 255 before it goes anywhere near Progman, and sized to the
// picture's rectangle so that nothing of it covers the wallpaper around
// the picture.
// Lacks: a picture of its own; it shows only the control's window.
#pragma once

#include <windows.h>

namespace deskloop::win32 {

// A hidden layered child of owner, alpha 255; null when it cannot be made.
HWND MakePictureHolder(HWND owner);

}  // namespace deskloop::win32
