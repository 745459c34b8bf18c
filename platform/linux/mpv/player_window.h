// The player's own X window: a child of the main window that mpv draws into
// (mpv's "wid"), placed by the in-place rectangles and reparented by
// SetParent.
//
// The picture hidden on the desktop: on Windows the desktop branch hides the
// player's window and the control's colour-keyed overlay keeps the picture
// on the desktop. Here a hidden player whose parent is the root window (or
// the window the desktop lookup returns) is shown on the desktop in the way
// the session offers (context.desktop, desktop_path.h), below every other
// window; hidden anywhere else it is unmapped. An empty rectangle (width or
// height 0 or less, which X cannot size) shows nothing.
//
// A rectangle larger than the parent (the wallpaper video overhanging the
// screen) is drawn only where it can be seen: the X window is cut to that
// part and mpv is told how to show the same picture in it (visible_crop.h).
// On the root that part is the primary monitor's: the window's shape ends
// it at the monitor's edges, so nothing spills onto the monitor beside it.
// The rectangle set stays the window's rectangle for everything else.
//
// The rectangle is in the parent's client coordinates: the form's are Qt's
// logical pixels (DevicePixelsPer), and the X window gets them scaled to
// the screen's, so that on a scaled screen (QT_SCALE_FACTOR, Xft.dpi) the
// video fills the place the form gives it. On the desktop it stays in the
// root's coordinates, X's own: the way there cuts it to what it shows (the
// root's primary monitor, a layer surface's output, the desktop window's
// monitor).
#pragma once

#include <functional>
#include <utility>

#include "platform/linux/linux_context.h"
#include "platform/linux/mpv/visible_crop.h"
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
  // The picture's size once known (none before); stretch: it fills the
  // rectangle, else keeps its aspect ratio within it.
  void SetPicture(const PictureSize& picture, bool stretch);
  // How mpv draws the picture in the window as it lies now.
  const VisibleCrop& Crop() const { return crop_; }
  // Told each new crop, before the window takes its new geometry.
  void OnCrop(std::function<void(const VisibleCrop&)> listener) { onCrop_ = std::move(listener); }
  void SetVisible(bool visible);
  // The parent may count its coordinates in other device pixels now.
  void Rescaled();
  bool Visible() const { return visible_; }
  // The window may have a new parent: the hidden picture follows the rule.
  void Reparented();
  // Told when the picture moves onto a surface that mpv's frames are drawn
  // into by this program (the layer shell's, true) and off it.
  void OnLayer(std::function<void(bool)> listener) { onLayer_ = std::move(listener); }
  bool ShowsOnLayer() const { return layerShown_; }
  // Told when the picture goes onto a desktop that nothing shows (the way
  // there has gone, as the layer shell's with its compositor) and when it
  // leaves it.
  void OnNowhere(std::function<void(bool)> listener) { onNowhere_ = std::move(listener); }

 private:
  // rect_ in the current parent's device pixels.
  Rect DeviceRect(unsigned long parent) const;
  bool OnDesktop();
  bool OnDesktopPath();  // hidden on the desktop: the desktop's way shows it
  void Apply();
  void Place();  // the window for rect_ in the current parent

  LinuxContext& context_;
  IWindowSystem& windows_;
  unsigned long window_ = 0;  // the X window
  bool visible_ = true;
  bool empty_ = false;
  bool desktopShown_ = false;
  bool layerShown_ = false;
  bool nowhere_ = false;
  Rect rect_{};
  PictureSize picture_{};
  bool stretch_ = true;
  VisibleCrop crop_{};
  std::function<void(const VisibleCrop&)> onCrop_;
  std::function<void(bool)> onLayer_;
  std::function<void(bool)> onNowhere_;
};

}  // namespace deskloop::linux_platform
