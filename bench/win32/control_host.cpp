// The reference that shows deskloop's own cost: a window holding the same
// media player control activated in place, and nothing else. Built the
// same way as deskloop.exe, on the same control site; it follows the same
// order (COM, the control made and activated in the hidden window, then the
// window shown) with no form, strips, controls, font, persisted state or
// event sink. Built a second time with deskloop's manifest and the common
// controls 6 the program's form registers (DESKLOOP_HOST_COMMON_CONTROLS),
// to show what they cost by themselves.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "bench_window.h"
#include "platform/win32/player/ole_site.h"
#include "platform/win32/player/wmp_player.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  if (FAILED(CoInitialize(nullptr))) return 1;
  HWND w = bench::CreateReferenceWindow(instance, L"THost", L"Host");
  RECT client{};
  GetClientRect(w, &client);
  auto* site = new deskloop::win32::ControlSite(w, client);
  IOleObject* control = nullptr;
  if (FAILED(CoCreateInstance(deskloop::win32::kWindowsMediaPlayerClsid, nullptr,
                              CLSCTX_INPROC_SERVER, IID_IOleObject,
                              reinterpret_cast<void**>(&control))) ||
      FAILED(control->SetClientSite(site)) ||
      FAILED(control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, w, &client)))
    return 2;
#ifdef DESKLOOP_HOST_COMMON_CONTROLS
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
#endif
  bench::ShowAndRun(w, show);
  control->Close(OLECLOSE_NOSAVE);
  control->SetClientSite(nullptr);
  control->Release();
  site->Release();
  CoUninitialize();
  return 0;
}
