// The desktop's wallpaper layer on a composed desktop: the window that
// Explorer draws the wallpaper in, behind the icons, where a child window
// shows its picture.
//
// Implements: message 0x052C sent to "Progman" (it makes Explorer create the
// layer), then a probe of the window tree for the two layouts Explorer has
// used, and a repaint of the layer once a picture has left it.
// Lacks: any other layout; then there is no layer and the caller keeps the
// picture hidden.
#pragma once

#include <windows.h>

#include <optional>

namespace deskloop::win32 {

// Sent to "Progman": Explorer puts a wallpaper "WorkerW" behind the icons.
inline constexpr UINT kMakeWallpaperLayer = 0x052C;

struct WallpaperLayer {
  HWND parent = nullptr;  // the picture becomes this window's child
  HWND above = nullptr;   // the sibling directly above it; null: the top
};

// Classic (Windows 8 to 11 23H2): the top-level window holding
// SHELLDLL_DefView, and the next top-level "WorkerW" behind it, which is the
// layer. Windows 11 24H2: "Progman" holds SHELLDLL_DefView and, below it, a
// "WorkerW"; the picture goes into Progman between the two.
std::optional<WallpaperLayer> FindWallpaperLayer();

// The layer shows what is behind it again where a picture was.
void RepaintLayer(HWND layer);

}  // namespace deskloop::win32
