#include "platform/win32/desktop/wallpaper_layer.h"

#include "platform/win32/desktop/desktop_composition.h"
#include "platform/win32/desktop/system_wallpaper.h"
#include "platform/win32/restore/crash_restore.h"

namespace deskloop::win32 {

namespace {

bool ClassIs(HWND window, const wchar_t* name) {
  wchar_t buf[64] = {};
  return GetClassNameW(window, buf, 64) > 0 && lstrcmpW(buf, name) == 0;
}

struct DefViewSearch {
  DWORD shell = 0;  // the process of the shell's Progman
  HWND found = nullptr;
};

// The desktop's icons are in the last top-level window (the bottom of the
// z-order) holding a SHELLDLL_DefView, a Progman or WorkerW of the shell's
// own. Old-style file dialogs hold one too, above it.
BOOL CALLBACK FindDefViewHost(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<DefViewSearch*>(param);
  if (!FindWindowExW(window, nullptr, L"SHELLDLL_DefView", nullptr)) return TRUE;
  if (!ClassIs(window, L"Progman") && !ClassIs(window, L"WorkerW")) return TRUE;
  DWORD pid = 0;
  if (!GetWindowThreadProcessId(window, &pid) || pid != search->shell) return TRUE;
  search->found = window;
  return TRUE;
}

}  // namespace

std::optional<WallpaperLayer> FindWallpaperLayer(bool ask) {
  HWND progman = FindWindowW(L"Progman", nullptr);
  if (!progman) return std::nullopt;
  if (ask) {
    // 0xD, 1 rather than 0, 0: reported to make the layer also on Windows 11
    // builds that ignore 0, 0, and answered by the earlier shells as well. A
    // shell that does not answer within a second leaves no layer to find.
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(progman, kMakeWallpaperLayer, 0xD, 1, SMTO_NORMAL, 1000, &answer);
  }

  // Probed, not told by the build number: Insider builds moved it more than
  // once.
  DefViewSearch search;
  if (!GetWindowThreadProcessId(progman, &search.shell)) return std::nullopt;
  EnumWindows(FindDefViewHost, reinterpret_cast<LPARAM>(&search));
  const HWND host = search.found;
  if (!host) return std::nullopt;
  if (host != progman) {
    HWND worker = FindWindowExW(nullptr, host, L"WorkerW", nullptr);
    for (DWORD pid = 0; worker && (!GetWindowThreadProcessId(worker, &pid) || pid != search.shell);)
      worker = FindWindowExW(nullptr, worker, L"WorkerW", nullptr);
    if (!worker) return std::nullopt;
    if (DesktopIsComposedByAero()) return WallpaperLayer{progman, nullptr, nullptr, worker};
    return WallpaperLayer{worker, nullptr};
  }
  HWND defView = FindWindowExW(progman, nullptr, L"SHELLDLL_DefView", nullptr);
  for (HWND w = GetWindow(defView, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT))
    if (ClassIs(w, L"WorkerW")) return WallpaperLayer{progman, defView, w};
  return std::nullopt;  // icons in Progman and nothing behind them to use
}

bool MakeLayeredChild(HWND window) {
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  SetWindowLongPtrW(window, GWL_STYLE, (style & ~static_cast<LONG_PTR>(WS_POPUP)) | WS_CHILD);
  const LONG_PTR ex = GetWindowLongPtrW(window, GWL_EXSTYLE);
  SetWindowLongPtrW(window, GWL_EXSTYLE, ex | WS_EX_LAYERED);
  // A layered window shows nothing until its attributes are set.
  return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0 &&
         SetLayeredWindowAttributes(window, 0, 255, LWA_ALPHA) != FALSE;
}

void MakePlainChild(HWND window) {
  const LONG_PTR ex = GetWindowLongPtrW(window, GWL_EXSTYLE);
  if (ex & WS_EX_LAYERED)
    SetWindowLongPtrW(window, GWL_EXSTYLE, ex & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
}

void KeepWorkerLast(const WallpaperLayer& layer) {
  if (!layer.worker || !IsWindow(layer.worker)) return;
  if (GetWindow(layer.worker, GW_HWNDNEXT))
    SetWindowPos(layer.worker, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void ClearLastFrame(HWND layer, bool inProgman) {
  if (!inProgman) {
    // The whole path, as the save read it: a shorter buffer would write
    // back a cut one. Noted as every write is, for the crash restore.
    std::wstring path;
    if (ReadSystemWallpaper(&path)) {
      NoteWallpaperWrite(path, path);
      WriteSystemWallpaper(path);
    }
  }
  RepaintLayer(layer);
}

void RepaintLayer(HWND layer) {
  // Invalidated only: the layer belongs to Explorer, which paints it on
  // its own thread; nothing waits for it here.
  if (layer && IsWindow(layer))
    RedrawWindow(layer, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

}  // namespace deskloop::win32
