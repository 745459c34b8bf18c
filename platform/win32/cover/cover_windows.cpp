#include "platform/win32/cover/cover_windows.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/shared/cover_region.h"
#include "platform/win32/system_library.h"

namespace deskloop::win32 {

namespace {

constexpr DWORD kExtendedFrameBounds = 9;  // DWMWA_EXTENDED_FRAME_BOUNDS
constexpr DWORD kCloaked = 14;             // DWMWA_CLOAKED

using GetAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, void*, DWORD);

GetAttributeFn DwmAttribute() {
  static const GetAttributeFn get =
      SystemFunction<GetAttributeFn>(L"dwmapi.dll", "DwmGetWindowAttribute");
  return get;
}

Rect Of(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

Rect Bounds(HWND w) {
  RECT r{};
  if (GetAttributeFn get = DwmAttribute();
      get && SUCCEEDED(get(w, kExtendedFrameBounds, &r, sizeof r)) && r.right > r.left)
    return Of(r);
  GetWindowRect(w, &r);
  return Of(r);
}

// The shell's desktop windows (the icons' layer among them) lie under or
// around a picture in the wallpaper layer and show it: never cover.
bool DesktopShell(HWND w) {
  wchar_t name[16] = {};
  const int n = GetClassNameW(w, name, 16);
  const std::wstring_view c(name, n > 0 ? static_cast<size_t>(n) : 0);
  return c == L"Progman" || c == L"WorkerW";
}

bool Cloaked(HWND w, const CoverProbe& probe) {
  if (probe.cloaked) return probe.cloaked(w);
  DWORD cloaked = 0;
  GetAttributeFn get = DwmAttribute();
  return get && SUCCEEDED(get(w, kCloaked, &cloaked, sizeof cloaked)) && cloaked != 0;
}

BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT r, LPARAM all) {
  reinterpret_cast<std::vector<Rect>*>(all)->push_back(Of(*r));
  return TRUE;
}

// Where the picture's pixels count. On the desktop (held by the shell's
// windows), the primary monitor's work area, which the program placed it
// in: what overhangs into the taskbar's strip lies under the taskbar, a
// tool window that never counts as cover, and would leave the picture seen
// behind a maximised window. In a window, each monitor it lies on: a window
// across two monitors shows on the second what is covered on the first,
// and what falls between monitors of unequal size shows on none.
std::vector<Rect> ShownAreas(const Rect& picture, HWND top, const CoverProbe& probe) {
  RECT area{};
  if (DesktopShell(top) && SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0) &&
      area.right > area.left)
    return {Of(area)};
  if (probe.monitors) return probe.monitors();
  std::vector<Rect> monitors;
  RECT clip{picture.left, picture.top, picture.right, picture.bottom};
  EnumDisplayMonitors(nullptr, &clip, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

}  // namespace

bool PictureUnseen(HWND picture, const CoverProbe& probe) {
  HWND top = GetAncestor(picture, GA_ROOT);
  if (!top) return false;
  if (!IsWindowVisible(top) || IsIconic(top)) return true;
  RECT pr{};
  if (!GetWindowRect(picture, &pr)) return false;
  std::vector<Rect> targets;
  for (const Rect& area : ShownAreas(Of(pr), top, probe))
    if (const Rect t = Intersection(Of(pr), area); !IsEmpty(t)) targets.push_back(t);
  if (targets.empty()) return false;  // nothing of it where it shows: left alone
  std::vector<Rect> covers, alone;
  // From the top of the z-order down to the picture's own top-level window.
  for (HWND w = GetTopWindow(nullptr); w && w != top; w = GetWindow(w, GW_HWNDNEXT)) {
    if (!IsWindowVisible(w) || IsIconic(w) || DesktopShell(w) || Cloaked(w, probe)) continue;
    const LONG_PTR ex = GetWindowLongPtrW(w, GWL_EXSTYLE);
    if (ex & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) continue;
    RECT region{};
    if (GetWindowRgnBox(w, &region) != ERROR) continue;  // shaped
    (ex & WS_EX_TOOLWINDOW ? alone : covers).push_back(Bounds(w));
  }
  for (const Rect& t : targets) {
    bool hidden = false;
    for (const Rect& r : alone) hidden = hidden || Contains(r, t);
    if (!hidden && AnyPixelUncovered(t, covers)) return false;
  }
  return true;
}

}  // namespace deskloop::win32
