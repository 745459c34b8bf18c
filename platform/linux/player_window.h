// The player's own X window: a child of the main window that mpv draws into
// (mpv's "wid"), placed by the in-place rectangles and reparented by
// SetParent.
//
// The picture hidden on the desktop: on Windows the desktop branch hides the
// player's window and the control's colour-keyed overlay keeps the picture
// on the desktop. Here a hidden player whose parent is the root window (or
// the window the desktop lookup returns) stays mapped and is kept directly
// above the desktop windows (desktop_stacking.h), so its picture shows
// below every other window; hidden anywhere else it is unmapped. An empty rectangle (width or height
// 0 or less, which X cannot size) shows nothing.
#pragma once

#include "platform/linux/linux_context.h"
#include "platform/types.h"
#include "platform/window_system.h"

namespace deskloop::linux_platform {

class PlayerWindow {
 public:
  PlayerWindow(LinuxContext& context, IWindowSystem& windows, unsigned long parent,
               const Bounds& initial);
  ~PlayerWindow();
  PlayerWindow(const PlayerWindow&) = delete;
  PlayerWindow& operator=(const PlayerWindow&) = delete;

  unsigned long Id() const { return window_; }
  // In the client coordinates of the current parent.
  void SetRect(const Rect& r);
  void SetVisible(bool visible);
  bool Visible() const { return visible_; }
  // The window may have a new parent: the hidden picture follows the rule.
  void Reparented();
  // Mapped and kept above the desktop windows while hidden.
  bool ShowsHiddenPicture() const { return hiddenPicture_; }

 private:
  bool OnDesktop();
  void Apply();

  LinuxContext& context_;
  IWindowSystem& windows_;
  unsigned long window_ = 0;  // the X window
  bool visible_ = true;
  bool empty_ = false;
  bool hiddenPicture_ = false;
};

}  // namespace deskloop::linux_platform
