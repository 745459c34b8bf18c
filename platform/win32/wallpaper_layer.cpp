#include "platform/win32/wallpaper_layer.h"

namespace deskloop::win32 {

namespace {

bool ClassIs(HWND window, const wchar_t* name) {
  wchar_t buf[64] = {};
  return GetClassNameW(window, buf, 64) > 0 && lstrcmpW(buf, name) == 0;
}

BOOL CALLBACK FindDefViewHost(HWND window, LPARAM param) {
  if (!FindWindowExW(window, nullptr, L"SHELLDLL_DefView", nullptr)) return TRUE;
  *reinterpret_cast<HWND*>(param) = window;
  return FALSE;
}

}  // namespace

std::optional<WallpaperLayer> FindWallpaperLayer() {
  HWND progman = FindWindowW(L"Progman", nullptr);
  if (!progman) return std::nullopt;
  // 0xD, 1 rather than 0, 0: reported to make the layer also on Windows 11
  // builds that ignore 0, 0, and answered by the earlier shells as well. A
  // shell that does not answer within a second leaves no layer to find.
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(progman, kMakeWallpaperLayer, 0xD, 1, SMTO_NORMAL, 1000, &answer);

  // Probed, not told by the build number: Insider builds moved it more than
  // once.
  HWND host = nullptr;
  EnumWindows(FindDefViewHost, reinterpret_cast<LPARAM>(&host));
  if (!host) return std::nullopt;
  if (host != progman) {
    HWND worker = FindWindowExW(nullptr, host, L"WorkerW", nullptr);
    if (!worker) return std::nullopt;
    return WallpaperLayer{worker, nullptr};
  }
  HWND defView = FindWindowExW(progman, nullptr, L"SHELLDLL_DefView", nullptr);
  for (HWND w = GetWindow(defView, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT))
    if (ClassIs(w, L"WorkerW")) return WallpaperLayer{progman, defView};
  return std::nullopt;  // icons in Progman and nothing behind them to use
}

void RepaintLayer(HWND layer) {
  // Invalidated only: the layer belongs to Explorer, which paints it on
  // its own thread; nothing waits for it here.
  if (layer && IsWindow(layer))
    RedrawWindow(layer, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

}  // namespace deskloop::win32
