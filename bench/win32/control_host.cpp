// The reference that shows deskloop's own cost: a window holding the same
// media player control activated in place, and nothing else. Built the
// same way as deskloop.exe, on the same control site; it follows the same
// order (COM, the control made and activated in the hidden window, then the
// window shown) with no form, strips, controls, font, persisted state or
// event sink.
#include <windows.h>
#include <objbase.h>

#include "platform/win32/ole_site.h"
#include "platform/win32/wmp_player.h"

namespace {

LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(w, m, wp, lp);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  if (FAILED(CoInitialize(nullptr))) return 1;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"THost";
  RegisterClassExW(&wc);
  RECT r{0, 0, 371, 257};  // deskloop's client size
  AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
  HWND w = CreateWindowExW(0, L"THost", L"Host", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                           r.right - r.left, r.bottom - r.top, nullptr, nullptr, instance, nullptr);
  IOleObject* control = nullptr;
  RECT client{};
  GetClientRect(w, &client);
  auto* site = new deskloop::win32::ControlSite(w, client);
  if (FAILED(CoCreateInstance(deskloop::win32::kWindowsMediaPlayerClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                              reinterpret_cast<void**>(&control))) ||
      FAILED(control->SetClientSite(site)) ||
      FAILED(control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, w, &client)))
    return 2;
  ShowWindow(w, show);
  UpdateWindow(w);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  control->Close(OLECLOSE_NOSAVE);
  control->SetClientSite(nullptr);
  control->Release();
  site->Release();
  CoUninitialize();
  return 0;
}
