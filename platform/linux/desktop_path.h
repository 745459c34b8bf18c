// The way the player's picture hidden on the desktop is shown, one per kind
// of session, as mpv has one video output per window system. The platform
// chooses one at start-up from what the session offers (linux_platform.cpp):
//   - the root path (x11/root_path.h): an X11 session; the player's own
//     window on the root, kept directly above the desktop windows;
//   - the layer path (wayland/layer_path.h): a Wayland compositor with
//     zwlr_layer_shell_v1; a bottom-layer surface the program draws into;
//   - the desktop window path (x11/desktop_window_path.h): a Wayland
//     session without the layer shell (GNOME, weston); a managed XWayland
//     window of _NET_WM_WINDOW_TYPE_DESKTOP that the player's window goes
//     into, which the compositor keeps below every window.
// Each only adapts: when the picture is on the desktop, and where, is the
// player window's (mpv/player_window.h) and the program's.
#pragma once

#include <cstdint>

#include "platform/linux/mpv/visible_crop.h"
#include "platform/types.h"

namespace deskloop::linux_platform {

class DesktopPath {
 public:
  virtual ~DesktopPath() = default;

  // False while the way is gone (the compositor's connection ended): the
  // picture on the desktop is then shown nowhere, and counts as unseen.
  virtual bool Available() = 0;
  // How the picture whose rectangle is rect (in the root's coordinates,
  // where the program places it; it may overhang the screen) is cut to the
  // part this way shows. The crop's window is in this way's coordinates,
  // and is what Show takes.
  virtual VisibleCrop Cut(unsigned long window, const Rect& rect, const PictureSize& picture,
                          bool stretch) = 0;
  // What one pixel of the crop is in the buffer mpv draws (the output's
  // scale on the layer surface).
  virtual double Scale() { return 1; }
  // Shows (again, at a new place) or hides window's picture on the
  // desktop. Show may be called again while shown; Hide only once after.
  virtual void Show(unsigned long window, const Rect& shown) = 0;
  virtual void Hide(unsigned long window) = 0;
  // The player's X window itself is what is seen (mapped, though hidden to
  // the program); else mpv's frames are drawn elsewhere by this program.
  virtual bool ShowsWindow() = 0;
};

}  // namespace deskloop::linux_platform
