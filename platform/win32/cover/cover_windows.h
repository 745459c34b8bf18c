// Whether any pixel of a window's picture can be seen on Windows: the parts
// of it on the monitors it lies on (on the desktop, in the primary
// monitor's work area, SPI_GETWORKAREA, where the program placed it),
// against the visible, opaque top-level windows above its own top-level
// window (cover_region.h does the arithmetic).
//
// Cover is a visible, not minimised, not cloaked top-level window (a window
// cloaked on another virtual desktop covers nothing), not layered or
// click-through (WS_EX_LAYERED, WS_EX_TRANSPARENT), without a window region,
// at its DWMWA_EXTENDED_FRAME_BOUNDS (its window rectangle where the
// desktop window manager has none, as on Windows 7 unthemed and Wine). A
// tool window (a tooltip, a menu) counts only when it covers the whole
// picture (its part on a monitor) by itself. The shell's desktop windows (Progman, WorkerW, with
// the icons' layer) never cover: in the wallpaper mode they hold the
// picture and show it. The picture is also unseen when its top-level
// window is minimised or hidden.
//
// Implements: the table, worked out on demand (cover_events.h follows it
// by events). Lacks: nothing for the table.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "platform/types.h"

namespace deskloop::win32 {

struct CoverProbe {
  // Whether the desktop window manager cloaks w; DWMWA_CLOAKED when empty.
  // Tests inject it where Wine has no cloaking.
  std::function<bool(HWND)> cloaked;
  // The monitors' rectangles, for a picture in a window; EnumDisplayMonitors
  // when empty. Tests inject several where Wine has one.
  std::function<std::vector<Rect>()> monitors;
};

bool PictureUnseen(HWND picture, const CoverProbe& probe = {});

}  // namespace deskloop::win32
