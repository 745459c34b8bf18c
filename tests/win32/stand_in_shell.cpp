// A stand-in for Explorer's desktop, as a process of its own:
// deskloop_stand_in_shell.exe classic|24h2|mute|late.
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
#include <windows.h>
#include <commctrl.h>

#include <cwchar>

namespace {

constexpr UINT kCountSpawns = WM_APP + 1;
constexpr UINT kCountPaints = WM_APP + 2;
constexpr UINT kOrphanAndEnd = WM_APP + 3;
constexpr UINT kRemakeLayer = WM_APP + 4;
constexpr UINT kGetLayer = WM_APP + 5;
constexpr UINT_PTR kLateTimer = 1;
constexpr LONG_PTR kNoRedirectionBitmap = 0x00200000;  // WS_EX_NOREDIRECTIONBITMAP
constexpr int kLeft = -200, kTop = -100, kWidth = 1680, kHeight = 1124;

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
                         kWidth, kHeight, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

void MakeLayer() {
  if (classic) {
    // Made bottom first, each new top-level window going on top: a decoy
    // over the DefView's new WorkerW, the layer right behind that.
    layer = Make(L"WorkerW", L"", WS_POPUP, nullptr, kLeft, kTop);
    host = Make(L"WorkerW", L"", WS_POPUP, nullptr, kLeft, kTop);
    SetParent(defView, host);
    decoy = Make(L"WorkerW", L"", WS_POPUP, nullptr, kLeft, kTop);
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
  InitCommonControls();
  Register(L"Progman", ProgmanProc);
  Register(L"SHELLDLL_DefView", DefWindowProcW);
  Register(L"WorkerW", WorkerProc);

  progman = Make(L"Progman", L"Program Manager", WS_POPUP, nullptr, kLeft, kTop);
  // Drawn by composition only: a child shows in it only when layered.
  if (!classic && !mute)
    SetWindowLongPtrW(progman, GWL_EXSTYLE,
                      GetWindowLongPtrW(progman, GWL_EXSTYLE) | kNoRedirectionBitmap);
  defView = Make(L"SHELLDLL_DefView", L"", WS_CHILD, progman, 0, 0);
  // Offset inside the DefView, so that a rectangle passed on unmapped shows.
  listView = CreateWindowExW(0, WC_LISTVIEWW, L"FolderView", WS_CHILD | WS_VISIBLE, 10, 20,
                             kWidth - 10, kHeight - 20, defView, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
