// A stand-in for Explorer's desktop, as a process of its own:
// deskloop_stand_in_shell.exe classic|24h2|mute|late [one|left|right|150].
//
// Both layouts start as Explorer's do: a visible "Progman" / "Program
// Manager" holding SHELLDLL_DefView and the "SysListView32" icon view, over
// a virtual screen that starts left of and above the primary monitor. Message
// 0x052C makes the wallpaper layer:
// - classic: the DefView moves into a new top-level "WorkerW", and an empty
//   "WorkerW", the layer, goes directly behind it; a decoy "WorkerW" sits
//   above them;
// - 24h2: Progman has WS_EX_NOREDIRECTIONBITMAP, as on Windows 11 24H2, and
//   a "WorkerW" child of Progman goes directly below the DefView, as its
//   last child;
// - mute: nothing, as a shell that makes no layer;
// - late: the classic layer, 800 ms after the message, as Explorer at
//   log-on.
// Once up, "TaskbarCreated" is broadcast, as Explorer does. WM_CLOSE to
// Progman destroys every window of the shell and ends it.
//
// For the tests: kCountSpawns answers how many 0x052C arrived, kCountPaints
// how many WM_PAINT the layer has had, kGetLayer the layer; kOrphanAndEnd
// ends the shell leaving the other processes' windows in its layer alive
// without a parent, as a system that does not destroy them with their
// parent would; kRemakeLayer destroys the layer and makes a new one, as a
// theme change does (classic: all three WorkerWs made again; 24h2: the new
// WorkerW goes directly below the DefView, above whatever was there).
//
// The monitors, which Wine cannot show: one (the default, a virtual screen
// left of and above the primary), or two of 1280 x 1024, the primary left
// or right of the other, or the primary at 150 % (1920 x 1536 of its own
// pixels) left of one at 100 %. As on Windows the primary's top-left is
// 0,0, and the shell's windows span the virtual screen. kCountMonitors and
// kGetMonitor (wParam: index * 8 + 0..3 for left, top, right, bottom, 4 for
// the DPI; index 0 is the primary) tell them, in the physical pixels a
// per-monitor aware program sees; kSwapPrimary makes the other one primary
// and moves the windows with the virtual screen, as a display change does.
#include <windows.h>
#include <commctrl.h>

#include <cwchar>
#include <initializer_list>

namespace {

constexpr UINT kCountSpawns = WM_APP + 1;
constexpr UINT kCountPaints = WM_APP + 2;
constexpr UINT kOrphanAndEnd = WM_APP + 3;
constexpr UINT kRemakeLayer = WM_APP + 4;
constexpr UINT kGetLayer = WM_APP + 5;
constexpr UINT kCountMonitors = WM_APP + 6;
constexpr UINT kGetMonitor = WM_APP + 7;
constexpr UINT kSwapPrimary = WM_APP + 8;
constexpr UINT_PTR kLateTimer = 1;
constexpr LONG_PTR kNoRedirectionBitmap = 0x00200000;  // WS_EX_NOREDIRECTIONBITMAP
int screenLeft = -200, screenTop = -100, screenWidth = 1680, screenHeight = 1124;

struct Monitor {
  RECT rect;  // physical pixels
  int dpi;
};
Monitor monitors[2];
int monitorCount = 0;

// The virtual screen spans the monitors; the primary's top-left is 0,0.
void SpanMonitors() {
  if (monitorCount == 0) return;
  RECT all = monitors[0].rect;
  for (int i = 1; i < monitorCount; ++i) UnionRect(&all, &all, &monitors[i].rect);
  screenLeft = all.left;
  screenTop = all.top;
  screenWidth = all.right - all.left;
  screenHeight = all.bottom - all.top;
}

void SetUpMonitors(const wchar_t* layout) {
  if (!layout || std::wcscmp(layout, L"one") == 0) return;
  monitorCount = 2;
  if (std::wcscmp(layout, L"left") == 0) {
    monitors[0] = {{0, 0, 1280, 1024}, 96};
    monitors[1] = {{1280, 0, 2560, 1024}, 96};
  } else if (std::wcscmp(layout, L"right") == 0) {
    monitors[0] = {{0, 0, 1280, 1024}, 96};
    monitors[1] = {{-1280, 0, 0, 1024}, 96};
  } else {  // 150
    monitors[0] = {{0, 0, 1920, 1536}, 144};
    monitors[1] = {{1920, 0, 3200, 1024}, 96};
  }
  SpanMonitors();
}

bool classic = true;
bool mute = false;
bool late = false;
HWND progman, defView, listView, host, layer, decoy;
LRESULT spawns, paints;

LRESULT CALLBACK WorkerProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(w, &ps);
    EndPaint(w, &ps);
    if (w == layer) ++paints;
    return 0;
  }
  return DefWindowProcW(w, m, wp, lp);
}

HWND Make(const wchar_t* cls, const wchar_t* caption, DWORD style, HWND parent, int x, int y) {
  return CreateWindowExW(parent ? 0 : WS_EX_TOOLWINDOW, cls, caption, style | WS_VISIBLE, x, y,
                         screenWidth, screenHeight, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

void MakeLayer() {
  if (classic) {
    // Made bottom first, each new top-level window going on top: a decoy
    // over the DefView's new WorkerW, the layer right behind that.
    layer = Make(L"WorkerW", L"", WS_POPUP, nullptr, screenLeft, screenTop);
    host = Make(L"WorkerW", L"", WS_POPUP, nullptr, screenLeft, screenTop);
    SetParent(defView, host);
    decoy = Make(L"WorkerW", L"", WS_POPUP, nullptr, screenLeft, screenTop);
  } else {
    layer = Make(L"WorkerW", L"", WS_CHILD, progman, 0, 0);
    SetWindowPos(layer, defView, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void MakeBareLayer() {
  if (classic) {
    // The WorkerWs made again in the first order (Wine keeps a new window
    // on top whatever SetWindowPos asks): the layer, the DefView's host,
    // the decoy.
    const HWND oldHost = host, oldDecoy = decoy;
    MakeLayer();
    DestroyWindow(oldHost);
    DestroyWindow(oldDecoy);
  } else {
    layer = Make(L"WorkerW", L"", WS_CHILD, progman, 0, 0);
    SetWindowPos(layer, defView, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

LRESULT CALLBACK ProgmanProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case 0x052C:
      ++spawns;
      if (late) {
        SetTimer(w, kLateTimer, 800, nullptr);
      } else if (!layer && !mute) {
        MakeLayer();
      }
      return 0;
    case WM_TIMER:
      KillTimer(w, wp);
      if (!layer) MakeLayer();
      return 0;
    case kGetLayer:
      return reinterpret_cast<LRESULT>(layer);
    case kRemakeLayer:
      if (layer) DestroyWindow(layer);
      layer = nullptr;
      MakeBareLayer();
      return 0;
    case kCountMonitors:
      return monitorCount;
    case kGetMonitor: {
      const WPARAM i = wp / 8, field = wp % 8;
      if (i >= static_cast<WPARAM>(monitorCount)) return 0;
      const Monitor& m = monitors[i];
      const LONG values[] = {m.rect.left, m.rect.top, m.rect.right, m.rect.bottom, m.dpi};
      return field < 5 ? values[field] : 0;
    }
    case kSwapPrimary: {
      if (monitorCount < 2) return 0;
      const Monitor was = monitors[0];
      monitors[0] = monitors[1];
      monitors[1] = was;
      const POINT by{monitors[0].rect.left, monitors[0].rect.top};
      for (int i = 0; i < monitorCount; ++i) OffsetRect(&monitors[i].rect, -by.x, -by.y);
      SpanMonitors();
      for (HWND top : {progman, host, layer, decoy})
        if (top && IsWindow(top) && !(GetWindowLongPtrW(top, GWL_STYLE) & WS_CHILD))
          SetWindowPos(top, nullptr, screenLeft, screenTop, screenWidth, screenHeight, SWP_NOZORDER | SWP_NOACTIVATE);
      if (!classic && layer) SetWindowPos(layer, nullptr, 0, 0, screenWidth, screenHeight,
                                          SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
      SetWindowPos(defView, nullptr, 0, 0, screenWidth, screenHeight, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
      SetWindowPos(listView, nullptr, 0, 0, screenWidth - 10, screenHeight - 20,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
      return 1;
    }
    case kCountSpawns:
      return spawns;
    case kCountPaints:
      return paints;
    case kOrphanAndEnd: {
      DWORD self = GetCurrentProcessId(), pid = 0;
      for (HWND c = GetWindow(classic ? layer : progman, GW_CHILD); c;) {
        HWND next = GetWindow(c, GW_HWNDNEXT);
        GetWindowThreadProcessId(c, &pid);
        if (pid != self) SetParent(c, nullptr);
        c = next;
      }
      ExitProcess(0);
    }
    case WM_CLOSE:
      if (host) DestroyWindow(host);
      if (layer && classic) DestroyWindow(layer);
      DestroyWindow(w);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(w, m, wp, lp);
  }
}

void Register(const wchar_t* name, WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  classic = !(argc > 1 && std::wcscmp(argv[1], L"24h2") == 0);
  mute = argc > 1 && std::wcscmp(argv[1], L"mute") == 0;
  late = argc > 1 && std::wcscmp(argv[1], L"late") == 0;
  SetUpMonitors(argc > 2 ? argv[2] : nullptr);
  InitCommonControls();
  Register(L"Progman", ProgmanProc);
  Register(L"SHELLDLL_DefView", DefWindowProcW);
  Register(L"WorkerW", WorkerProc);

  progman = Make(L"Progman", L"Program Manager", WS_POPUP, nullptr, screenLeft, screenTop);
  // Drawn by composition only: a child shows in it only when layered.
  if (!classic && !mute)
    SetWindowLongPtrW(progman, GWL_EXSTYLE,
                      GetWindowLongPtrW(progman, GWL_EXSTYLE) | kNoRedirectionBitmap);
  defView = Make(L"SHELLDLL_DefView", L"", WS_CHILD, progman, 0, 0);
  // Offset inside the DefView, so that a rectangle passed on unmapped shows.
  listView = CreateWindowExW(0, WC_LISTVIEWW, L"FolderView", WS_CHILD | WS_VISIBLE, 10, 20,
                             screenWidth - 10, screenHeight - 20, defView, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
