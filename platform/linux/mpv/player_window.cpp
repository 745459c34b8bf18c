#include "platform/linux/mpv/player_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>

#include "desktop/window_lookup.h"
#include "platform/linux/desktop_path.h"
#include "platform/linux/x11/root_path.h"
#include "platform/linux/x11/x11_util.h"

namespace deskloop::linux_platform {

PlayerWindow::PlayerWindow(LinuxContext& context, IWindowSystem& windows, unsigned long parent,
                           const Bounds& initial)
    : context_(context), windows_(windows) {
  Display* d = context_.display;
  const int screen = DefaultScreen(d);
  XSetWindowAttributes a{};
  a.background_pixel = BlackPixel(d, screen);
  // On the root window no window manager frames or moves it.
  a.override_redirect = True;
  empty_ = initial.width <= 0 || initial.height <= 0;
  rect_ = {initial.left, initial.top, initial.left + initial.width, initial.top + initial.height};
  const Rect device = DeviceRect(parent);
  crop_.window = device;
  window_ = XCreateWindow(d, parent, device.left, device.top,
                          static_cast<unsigned>(std::max(device.right - device.left, 1)),
                          static_cast<unsigned>(std::max(device.bottom - device.top, 1)), 0,
                          CopyFromParent, InputOutput, CopyFromParent,
                          CWBackPixel | CWOverrideRedirect, &a);
  x11::SetClassHint(d, window_, "deskloop", "WindowsMediaPlayer1");
  context_.playerRectangles[window_] = rect_;
  Apply();
  // mpv draws from its own connection: the window must exist there.
  XSync(d, False);
}

PlayerWindow::~PlayerWindow() {
  if (desktopShown_) context_.desktop->Hide(window_);
  context_.hiddenShown.erase(window_);
  context_.playerRectangles.erase(window_);
  if (window_) {
    XDestroyWindow(context_.display, window_);
    XFlush(context_.display);
  }
}

void PlayerWindow::SetRect(const Rect& r) {
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  empty_ = w <= 0 || h <= 0 || r.right < r.left || r.bottom < r.top;
  if (!empty_) {
    rect_ = r;
    context_.playerRectangles[window_] = r;
    Place();
  }
  Apply();
}

void PlayerWindow::SetPicture(const PictureSize& picture, bool stretch) {
  picture_ = picture;
  stretch_ = stretch;
  if (!empty_) Place();
  XFlush(context_.display);
}

void PlayerWindow::Place() {
  if (OnDesktopPath() && context_.desktop->Available()) {
    crop_ = context_.desktop->Cut(window_, rect_, picture_, stretch_);
    VisibleCrop drawn = crop_;
    const double scale = context_.desktop->Scale();
    drawn.scaleX *= scale;
    drawn.scaleY *= scale;
    if (onCrop_) onCrop_(drawn);
    if (desktopShown_) context_.desktop->Show(window_, crop_.window);
    return;
  }
  // In the window mode the form's logical pixels become the screen's.
  const Rect device = DeviceRect(x11::ParentOf(context_.display, window_));
  crop_ = CutToParent(context_, window_, device, picture_, stretch_);
  if (onCrop_) onCrop_(crop_);
  const Rect& w = crop_.window;
  XMoveResizeWindow(context_.display, window_, w.left, w.top,
                    static_cast<unsigned>(w.right - w.left),
                    static_cast<unsigned>(w.bottom - w.top));
}

Rect PlayerWindow::DeviceRect(unsigned long parent) const {
  const double scale = DevicePixelsPer(context_, parent);
  if (scale == 1) return rect_;
  // Each edge scaled, as Qt places the form's other controls: the place
  // meets theirs without a gap or an overlap. Held within X's coordinates.
  const auto edge = [scale](int v) {
    return static_cast<int>(std::clamp(std::lround(v * scale), -32768L, 32767L));
  };
  return {edge(rect_.left), edge(rect_.top), edge(rect_.right), edge(rect_.bottom)};
}

void PlayerWindow::Rescaled() {
  if (!empty_) Place();
  XFlush(context_.display);
}

void PlayerWindow::SetVisible(bool visible) {
  visible_ = visible;
  Apply();
}

void PlayerWindow::Reparented() {
  // X kept the window where it was; the rectangle keeps its numbers in the
  // new parent, and is cut to what that parent shows.
  if (!empty_) Place();
  Apply();
}

bool PlayerWindow::OnDesktop() {
  const Hwnd parent = windows_.GetParent(window_);
  // GetParent answers 0 for the root window, and the lookup answers 0 when
  // it finds no desktop window: both mean the root.
  return parent == 0 || parent == FindDesktopWindow(windows_);
}

bool PlayerWindow::OnDesktopPath() {
  return !empty_ && !visible_ && context_.desktop && OnDesktop();
}

void PlayerWindow::Apply() {
  Display* d = context_.display;
  const bool desktop = OnDesktopPath();
  const bool shown = desktop && context_.desktop->Available();
  if (shown != desktopShown_) {
    if (shown) {
      Place();  // cut as the desktop's way shows it, no longer to the X parent
    } else {
      context_.desktop->Hide(window_);
    }
    desktopShown_ = shown;
  }
  const bool layer = shown && !context_.desktop->ShowsWindow();
  if (layer != layerShown_) {
    layerShown_ = layer;
    if (onLayer_) onLayer_(layer);
  }
  if (shown) {
    context_.desktop->Show(window_, crop_.window);
  } else if (visible_ && !empty_) {
    XMapWindow(d, window_);
  } else {
    // Hidden anywhere else, empty, or on a desktop that nothing shows.
    XUnmapWindow(d, window_);
  }
  if (shown && !layer) {
    context_.hiddenShown.insert(window_);
  } else {
    context_.hiddenShown.erase(window_);
  }
  XFlush(d);
  const bool nowhere = desktop && !shown;
  if (nowhere != nowhere_) {
    nowhere_ = nowhere;
    if (onNowhere_) onNowhere_(nowhere);
  }
}

}  // namespace deskloop::linux_platform
