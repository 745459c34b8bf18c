// The picture on an X11 session's desktop: the player's own window stays on
// the root window, mapped (override-redirect, so no window manager frames
// it), and is kept directly above the desktop windows and below every other
// window (desktop_stacking.h), so its picture shows where the desktop is.
// Implements: DesktopPath, cut to the root's size. Lacks: compositors that
// draw an override-redirect window above all others whatever X's stacking
// says (every Wayland compositor's XWayland: the desktop window path there).
#pragma once

#include "platform/linux/desktop_path.h"
#include "platform/linux/linux_context.h"

namespace deskloop::linux_platform {

// The rectangle cut to what window's parent shows: the root's size here,
// the main window's in the window mode.
VisibleCrop CutToParent(LinuxContext& context, unsigned long window, const Rect& rect,
                        const PictureSize& picture, bool stretch);

class RootPath final : public DesktopPath {
 public:
  explicit RootPath(LinuxContext& context) : context_(context) {}
  bool Available() override { return true; }
  VisibleCrop Cut(unsigned long window, const Rect& rect, const PictureSize& picture,
                  bool stretch) override {
    return CutToParent(context_, window, rect, picture, stretch);
  }
  void Show(unsigned long window, const Rect& shown) override;
  void Hide(unsigned long window) override;
  bool ShowsWindow() override { return true; }

 private:
  LinuxContext& context_;
};

}  // namespace deskloop::linux_platform
