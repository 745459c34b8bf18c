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

// The monitors the picture lies on, for a picture in a window.
std::vector<Rect> Monitors(const Rect& picture, const CoverProbe& probe) {
  if (probe.monitors) return probe.monitors();
  std::vector<Rect> monitors;
  RECT clip{picture.left, picture.top, picture.right, picture.bottom};
  EnumDisplayMonitors(nullptr, &clip, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

// The primary monitor's work area; empty when the system does not say.
Rect WorkArea() {
  RECT area{};
  return SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0) ? Of(area) : Rect{};
}

}  // namespace

bool PictureUnseen(HWND picture, const CoverProbe& probe) {
  HWND top = GetAncestor(picture, GA_ROOT);
  if (!top) return false;
  if (!IsWindowVisible(top) || IsIconic(top)) return true;
  RECT pr{};
  if (!GetWindowRect(picture, &pr)) return false;
  // On the desktop (held by the shell's windows) only the work area counts.
  const bool onTheDesktop = DesktopShell(top);
  const Rect area = onTheDesktop ? WorkArea() : Rect{};
  const std::vector<Rect> targets = CoverTargets(
      Of(pr), onTheDesktop, area, IsEmpty(area) ? Monitors(Of(pr), probe) : std::vector<Rect>{});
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
  return WhollyCovered(targets, covers, alone);
}

}  // namespace deskloop::win32
