/*
 * Answers whether the desktop is composed, and whether Aero composes it. Version 6.2 or later
 * always counts as composed; below that, DwmIsCompositionEnabled decides, and only then is it
 * Aero. While a test query is set, it replaces both answers. The DWM function is looked up once,
 * but the version and DWM state are asked again at each call.
 */
#include "platform/win32/desktop/desktop_composition.h"

#include <windows.h>

#include "platform/win32/system_library.h"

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
  if (!get || get(&v) != 0) return false;
  // 6.1 (Windows 7) gives false and leaves the answer to DwmComposes; 6.2 and 10.0 give true.
  return v.dwMajorVersion > 6 || (v.dwMajorVersion == 6 && v.dwMinorVersion >= 2);
}

bool DwmComposes() {
  using IsEnabledFn = HRESULT(WINAPI*)(BOOL*);
  // None on XP: no desktop window manager.
  static const IsEnabledFn isEnabled =
      SystemFunction<IsEnabledFn>(L"dwmapi.dll", "DwmIsCompositionEnabled");
  BOOL enabled = FALSE;
  return isEnabled && SUCCEEDED(isEnabled(&enabled)) && enabled;
}

}  // namespace

bool DesktopIsComposed() {
  if (replacement) return replacement();
  return VersionComposes() || DwmComposes();
}

bool DesktopIsComposedByAero() {
  if (replacement) return replacementAero && replacement();
  return !VersionComposes() && DwmComposes();
}

void ReplaceCompositionQueryForTesting(CompositionQuery query, bool aero) {
  replacement = query;
  // A null query also clears the Aero flag.
  replacementAero = query && aero;
}

}  // namespace deskloop::win32
