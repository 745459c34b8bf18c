// The picture on a Wayland desktop whose compositor offers no layer shell
// (GNOME Shell, weston): a managed XWayland top-level window of
// _NET_WM_WINDOW_TYPE_DESKTOP, given that type before its first map, over
// the primary monitor, with the player's own window inside it, where mpv
// draws as it does everywhere on X. A Wayland compositor places XWayland's
// windows itself, whatever X's stacking says, and draws an
// override-redirect window (the root path's) over every window; a desktop
// window it keeps below them all. GNOME Shell keeps it above its own
// background and below every window, the top bar and Desktop Icons NG's
// icons, sticky, out of Alt+Tab and the overview.
//
// The window takes no focus (WM_HINTS input False) and no input at all
// (an empty input region through the shape extension, which clips its
// children too), shows the backdrop colour where the video does not reach,
// is made on the first picture and unmapped when the picture leaves. It
// follows the primary monitor and the screen size each time the picture is
// placed (the platform places it again on every such change). Nothing of
// the user's background is touched.
// Implements: DesktopPath, where the window manager says it knows desktop
// windows. Lacks: a desktop window on monitors other than the primary one;
// a picture on the desktop of weston (see Available).
#pragma once

#include <cstdint>

#include "platform/linux/desktop_path.h"
#include "platform/linux/linux_context.h"

namespace deskloop::linux_platform {

class DesktopWindowPath final : public DesktopPath {
 public:
  explicit DesktopWindowPath(LinuxContext& context) : context_(context) {}
  ~DesktopWindowPath() override;
  DesktopWindowPath(const DesktopWindowPath&) = delete;
  DesktopWindowPath& operator=(const DesktopWindowPath&) = delete;

  // While the window manager does not list _NET_WM_WINDOW_TYPE_DESKTOP in
  // _NET_SUPPORTED (weston's, which frames and stacks such a window as any
  // other, over the windows), the picture on the desktop is shown nowhere.
  bool Available() override;
  VisibleCrop Cut(unsigned long window, const Rect& rect, const PictureSize& picture,
                  bool stretch) override;
  void Show(unsigned long window, const Rect& shown) override;
  void Hide(unsigned long window) override;
  bool ShowsWindow() override { return true; }
  // COLORREF (0x00BBGGRR): the window's background, around the video.
  void SetBackdrop(std::uint32_t colour);

 private:
  void Make(const Rect& monitor);

  LinuxContext& context_;
  unsigned long window_ = 0;
  Rect monitor_{};  // where the window was placed, in the root's coordinates
  std::uint32_t backdrop_ = 0;
  bool mapped_ = false;
  bool supported_ = false;  // once found, for good: the manager is asked until then
};

}  // namespace deskloop::linux_platform
