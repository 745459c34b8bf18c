/*
 * Members are built in declaration order, so pictures_ exists before keptForms_ and windows_ take
 * it. The form library comes from makeForms when one is given, else the real one, and Platform is
 * assembled over them.
 */
#include "platform/win32/win32_platform.h"

#include <commctrl.h>

namespace deskloop::win32 {

Win32Platform::Win32Platform(const FormsFactory& makeForms)
    : forms_(makeForms ? makeForms(app_) : std::make_unique<Win32FormLibrary>(app_)),
      keptForms_(*forms_, pictures_),
      windows_(&pictures_),
      platform_{app_, keptForms_, windows_, desktop_} {
  // The visual styles of the manifest's common controls 6.
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
}

}  // namespace deskloop::win32

namespace deskloop {

std::unique_ptr<NativePlatform> CreateNativePlatform() {
  // The factory is left empty, so this is always the real form library.
  return std::make_unique<win32::Win32Platform>();
}

}  // namespace deskloop
