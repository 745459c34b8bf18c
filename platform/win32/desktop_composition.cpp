/*
 * Decides whether the desktop is composed. Version 6.2 and later always counts as composed;
 * earlier systems count when DWM reports composition on. DesktopIsComposedByAero is that second
 * case alone. A test's replacement query overrides both answers.
 */
#include "platform/win32/desktop_composition.h"

#include <windows.h>

#include <string>

namespace deskloop::win32 {

namespace {

CompositionQuery replacement = nullptr;
bool replacementAero = false;

bool VersionComposes() {
  // RtlGetVersion tells the truth whatever the manifest says.
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  auto get = ntdll ? reinterpret_cast<RtlGetVersionFn>(
                         reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                   : nullptr;
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
  // A missing RtlGetVersion or a failing status gives false, which leaves the answer to
  // DwmComposes.
  if (!get || get(&v) != 0) return false;
  // For example, 6.1 gives false, while 6.2 and 10.0 give true.
  return v.dwMajorVersion > 6 || (v.dwMajorVersion == 6 && v.dwMinorVersion >= 2);
}

bool DwmComposes() {
  using IsEnabledFn = HRESULT(WINAPI*)(BOOL*);
  // Looked up once per process by a lambda run on the first call. A null result, such as from a
  // failed load, is kept too, and every later call then answers false.
  static IsEnabledFn isEnabled = [] () -> IsEnabledFn {
    // By its full path, so that no dwmapi.dll beside the program is loaded.
    wchar_t dir[MAX_PATH] = {};
    const UINT n = GetSystemDirectoryW(dir, MAX_PATH);
    // An n of MAX_PATH or more means the buffer was too short and n is the size needed, so the
    // path is not used.
    if (n == 0 || n >= MAX_PATH) return nullptr;
    HMODULE dwm = LoadLibraryW((std::wstring(dir, n) + L"\\dwmapi.dll").c_str());
    if (!dwm) return nullptr;  // XP: no desktop window manager
    return reinterpret_cast<IsEnabledFn>(
        reinterpret_cast<void*>(GetProcAddress(dwm, "DwmIsCompositionEnabled")));
  }();
  BOOL enabled = FALSE;
  return isEnabled && SUCCEEDED(isEnabled(&enabled)) && enabled;
}

}  // namespace

bool DesktopIsComposed() {
  if (replacement) return replacement();
  return VersionComposes() || DwmComposes();
}

bool DesktopIsComposedByAero() {
  // Aero is answered only if the query was registered with aero set and it reports the desktop as
  // composed.
  if (replacement) return replacementAero && replacement();
  return !VersionComposes() && DwmComposes();
}

void ReplaceCompositionQueryForTesting(CompositionQuery query, bool aero) {
  replacement = query;
  // An empty query clears aero too, so putting back the system's answer needs no second call.
  replacementAero = query && aero;
}

}  // namespace deskloop::win32
