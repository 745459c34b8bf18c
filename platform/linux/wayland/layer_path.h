// The picture on a Wayland desktop whose compositor offers the layer shell:
// the player's X window is unmapped (XWayland's root is shown nowhere) and
// mpv's frames go to the bottom-layer surface (desktop_picture.h), cut to
// its output and drawn at its scale.
// Implements: DesktopPath over a DesktopPicture. Lacks: a way on once the
// compositor's connection has ended (the picture is then nowhere; on
// XWayland the X server ends with the compositor anyway).
#pragma once

#include <X11/Xlib.h>

#include "platform/linux/desktop_path.h"
#include "platform/linux/wayland/desktop_picture.h"

namespace deskloop::linux_platform {

class LayerPath final : public DesktopPath {
 public:
  LayerPath(_XDisplay* display, DesktopPicture& picture) : display_(display), picture_(picture) {}
  bool Available() override { return picture_.Connected(); }
  VisibleCrop Cut(unsigned long, const Rect& rect, const PictureSize& picture,
                  bool stretch) override {
    const DesktopPicture::Output out = picture_.Geometry();
    return out.width > 0 && out.height > 0
               ? CropToVisible(rect, {0, 0, out.width, out.height}, picture, stretch)
               : VisibleCrop{rect};
  }
  // mpv's unscaled sizes are in buffer pixels.
  double Scale() override { return picture_.Geometry().scale; }
  void Show(unsigned long window, const Rect& shown) override {
    XUnmapWindow(display_, window);
    picture_.Show(shown);
  }
  void Hide(unsigned long) override { picture_.Hide(); }
  bool ShowsWindow() override { return false; }

 private:
  _XDisplay* display_;
  DesktopPicture& picture_;
};

}  // namespace deskloop::linux_platform
