// The Windows platform: every interface of platform/*.h on Win32 and COM,
// gathered into one Platform.
//
// Pieces: win32_application (message loop, COM, error box),
// win32_form_library and win32_controls (the form and its controls),
// win32_open_dialog, wmp_player with ole_site and player_events (the media
// player ActiveX control and its host; wmp_unseen with cover_events and
// cover_windows hold it while its picture is unseen), win32_window_system,
// win32_desktop_settings; desktop_picture with wallpaper_layer and
// desktop_composition (the picture behind the icons of a composed desktop).
#pragma once

#include <functional>
#include <memory>

#include "platform/native_platform.h"
#include "platform/win32/desktop/desktop_picture.h"
#include "platform/win32/desktop/desktop_picture_forms.h"
#include "platform/win32/form/win32_application.h"
#include "platform/win32/desktop/win32_desktop_settings.h"
#include "platform/win32/form/win32_form_library.h"
#include "platform/win32/desktop/win32_window_system.h"

namespace deskloop::win32 {

class Win32Platform final : public NativePlatform {
 public:
  using FormsFactory = std::function<std::unique_ptr<Win32FormLibrary>(Win32Application&)>;
  // makeForms: another form library (a test's); empty for the real one.
  explicit Win32Platform(const FormsFactory& makeForms = {});
  Platform& platform() override { return platform_; }
  Win32Application& application() { return app_; }

 private:
  Win32Application app_;
  DesktopPictures pictures_;
  std::unique_ptr<Win32FormLibrary> forms_;
  DesktopPictureForms keptForms_;
  Win32WindowSystem windows_;
  Win32DesktopSettings desktop_;
  Platform platform_;
};

}  // namespace deskloop::win32
