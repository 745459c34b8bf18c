// The native Linux platform: Qt 6 Widgets for the form library and the
// message loop, libmpv for the player control, Xlib (on Qt's X connection)
// for the window system and the desktop settings.
//
// Implements: every interface of platform/*.h and CreateNativePlatform; at
// start-up it ends at once without a display that opens, and later as soon
// as the display is lost (x11/display_loss.h); it forks the guardian
// (guardian.h) before Qt starts any thread,
// watches the closing signals (signal_watch.h), keeps the picture on the
// desktop above the desktop windows (desktop_stacking.h), follows what
// covers the picture (cover_watch.h) and loads Qt's own
// translations for the system's language, so its dialogs speak it.
// On a Wayland desktop with the layer shell the picture on the desktop is a
// layer surface of its own (wayland/layer_wallpaper.h) and the desktop
// settings are in-process values (wayland/wayland_desktop.h).
// Lacks: COM (Initialize has nothing to start), other display servers than
// X11 for the windows (Qt's made-up command line names its xcb platform;
// Wayland sessions run them through XWayland).
#pragma once

#include <memory>

#include "platform/native_platform.h"
#include "platform/linux/linux_context.h"

class QApplication;

namespace deskloop::linux_platform {

class QtApplication;
class QtFormLibrary;
class X11WindowSystem;
class DesktopPicture;
class DesktopPath;
class Guardian;
class DesktopStacking;
class CoverWatch;
class SignalWatch;
class DisplayLossWatch;

class LinuxPlatform final : public NativePlatform {
 public:
  LinuxPlatform();
  ~LinuxPlatform() override;
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  Platform& platform() override { return *platform_; }
  LinuxContext& context() { return context_; }
  // For benchmarks: every picture counts as seen, and nothing follows the
  // windows that cover it. Before the program starts.
  void StopFollowingCover();

 private:
  void PlaceAgain();
  void ChooseDesktopPath();

  LinuxContext context_;
  std::unique_ptr<Guardian> guardian_;
  std::unique_ptr<QApplication> qt_;
  std::unique_ptr<DisplayLossWatch> displayLoss_;
  std::unique_ptr<SignalWatch> signals_;
  std::unique_ptr<DesktopStacking> stacking_;
  std::unique_ptr<CoverWatch> cover_;
  std::unique_ptr<QtApplication> application_;
  std::unique_ptr<X11WindowSystem> windows_;
  std::unique_ptr<DesktopPicture> picture_;
  std::unique_ptr<DesktopPath> path_;
  std::unique_ptr<IDesktopSettings> desktop_;
  std::unique_ptr<QtFormLibrary> forms_;
  std::unique_ptr<Platform> platform_;
};

}  // namespace deskloop::linux_platform
