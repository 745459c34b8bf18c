// The picture on an X11 session's desktop: the player's own window stays on
// the root window, mapped (override-redirect, so no window manager frames
// it), and is kept directly above the desktop windows and below every other
// window (desktop_stacking.h), so its picture shows where the desktop is.
// On the root it shows on the primary monitor only: the overhang would lie
// on the monitor beside it, so the crop is cut to that monitor and the
// window's shape ends it at the monitor's edges exactly.
// Implements: DesktopPath, cut to the root's size and the primary monitor.
// Lacks: compositors that draw an override-redirect window above all others
// whatever X's stacking says (every Wayland compositor's XWayland: the
// desktop window path there).
#pragma once

#include "platform/linux/desktop_path.h"
#include "platform/linux/linux_context.h"

namespace deskloop::linux_platform {

// The rectangle cut to what window's parent shows: the main window's client
// area in the window mode; on the root the primary monitor's part of it,
// which is then set in *monitorCut (else it is left empty).
VisibleCrop CutToParent(LinuxContext& context, unsigned long window, const Rect& rect,
                        const PictureSize& picture, bool stretch, Rect* monitorCut = nullptr);

class RootPath final : public DesktopPath {
 public:
  explicit RootPath(LinuxContext& context) : context_(context) {}
  bool Available() override { return true; }
  VisibleCrop Cut(unsigned long window, const Rect& rect, const PictureSize& picture,
                  bool stretch) override {
    return CutToParent(context_, window, rect, picture, stretch, &monitorCut_);
  }
  void Show(unsigned long window, const Rect& shown) override;
  void Hide(unsigned long window) override;
  bool ShowsWindow() override { return true; }

 private:
  // The window's shape cut to the monitor (root coordinates), or whole.
  void ShapeTo(unsigned long window, const Rect& shown);

  LinuxContext& context_;
  Rect monitorCut_{};  // empty: one monitor over the whole root
  bool shaped_ = false;
};

}  // namespace deskloop::linux_platform
