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
  // Windows 11 24H2: Progman's own WorkerW, which must stay its last child.
  // Progman there has WS_EX_NOREDIRECTIONBITMAP, and a child shows in it
  // only as a layered window with its alpha set before it enters.
  HWND worker = nullptr;
  // Windows 7 with Aero: nothing shows through the WorkerW behind the
  // icons; it is hidden while the picture is in Progman, behind it.
  HWND hide = nullptr;
};

// The icons' host is the last top-level window holding SHELLDLL_DefView
// that is a "Progman" or "WorkerW" of the shell's process (old-style file
// dialogs above it hold one too). Classic (Windows 8 to 11 23H2): a WorkerW,
// and the next top-level "WorkerW" of the shell's behind it is the layer. Windows 7 with Aero: the same windows, but the picture goes into
// Progman, behind that WorkerW, which is hidden. Windows 11 24H2: "Progman" holds SHELLDLL_DefView and, below it, a
// "WorkerW"; the picture goes into Progman between the two.
// ask: send 0x052C first; false: only look.
std::optional<WallpaperLayer> FindWallpaperLayer(bool ask = true);

// 24H2: the window made a layered child, alpha 255, before it enters
// Progman, and plain again when it leaves. False: the window refused the
// style.
bool MakeLayeredChild(HWND window);
void MakePlainChild(HWND window);

// Progman's WorkerW moved back to the bottom if anything went below it.
void KeepWorkerLast(const WallpaperLayer& layer);

// The layer shows what is behind it again where a picture was. Classic and
// Windows 7: a repaint leaves the last frame there; writing the current
// wallpaper again, with no update flags (nothing goes to the profile and
// nothing is broadcast), clears it. 24H2 (inProgman): that write destroys
// Progman's WorkerW, so the layer is only repainted.
void RepaintLayer(HWND layer);
void ClearLastFrame(HWND layer, bool inProgman);

}  // namespace deskloop::win32
