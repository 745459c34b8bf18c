#include "platform/linux/mpv/player_window.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>

#include "desktop/window_lookup.h"
#include "platform/linux/wayland/desktop_picture.h"
#include "platform/linux/x11/desktop_stacking.h"
#include "platform/linux/x11/work_area.h"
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
  crop_.window = rect_;
  window_ = XCreateWindow(d, parent, initial.left, initial.top,
                          static_cast<unsigned>(std::max(initial.width, 1)),
                          static_cast<unsigned>(std::max(initial.height, 1)), 0,
                          CopyFromParent, InputOutput, CopyFromParent,
                          CWBackPixel | CWOverrideRedirect, &a);
  x11::SetClassHint(d, window_, "deskloop", "WindowsMediaPlayer1");
  context_.playerRectangles[window_] = rect_;
  Apply();
  // mpv draws from its own connection: the window must exist there.
  XSync(d, False);
}

PlayerWindow::~PlayerWindow() {
  if (layerShown_) context_.picture->Hide();
  context_.hiddenShown.erase(window_);
  if (context_.stacking) context_.stacking->Release(window_);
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
  Display* d = context_.display;
  if (OnLayer()) {
    // Cut to the output, drawn at its scale: mpv's unscaled sizes are in
    // buffer pixels.
    const DesktopPicture::Output out = context_.picture->Geometry();
    crop_ = out.width > 0 && out.height > 0
                ? CropToVisible(rect_, {0, 0, out.width, out.height}, picture_, stretch_)
                : VisibleCrop{rect_};
    VisibleCrop drawn = crop_;
    drawn.scaleX *= out.scale;
    drawn.scaleY *= out.scale;
    if (onCrop_) onCrop_(drawn);
    if (layerShown_) context_.picture->Show(crop_.window);
    return;
  }
  // The parent may be another client's window, gone by now.
  const unsigned long parentId = x11::ParentOf(d, window_);
  const auto parent = x11::ShapeOf(d, parentId);
  Rect visible{0, 0, parent ? static_cast<int>(parent->width) : 0,
               parent ? static_cast<int>(parent->height) : 0};
  // On the root the picture shows on the primary monitor only: the
  // overhang would lie on the monitor beside it.
  bool monitorCut = false;
  if (parent && parentId == context_.root) {
    const Rect m = PrimaryMonitorArea(d, context_.root);
    const Rect both{std::max(m.left, visible.left), std::max(m.top, visible.top),
                    std::min(m.right, visible.right), std::min(m.bottom, visible.bottom)};
    // One monitor over the whole root: the root's edges cut, as before.
    monitorCut = both.right > both.left && both.bottom > both.top && !(both == visible);
    if (monitorCut) visible = both;
  }
  crop_ = context_.wholeRectangleWindow || !parent
              ? VisibleCrop{rect_}
              : CropToVisible(rect_, visible, picture_, stretch_);
  if (onCrop_) onCrop_(crop_);
  const Rect& w = crop_.window;
  XMoveResizeWindow(d, window_, w.left, w.top, static_cast<unsigned>(w.right - w.left),
                    static_cast<unsigned>(w.bottom - w.top));
  CutTo(monitorCut ? &visible : nullptr);
}

void PlayerWindow::CutTo(const Rect* visible) {
  // mpv's cut may leave the window up to two source pixels past the visible
  // area, which on the root is another monitor's: the window's shape ends
  // it there exactly. Elsewhere the parent clips it.
  const Rect& w = crop_.window;
  const bool past = visible && (w.left < visible->left || w.top < visible->top ||
                                w.right > visible->right || w.bottom > visible->bottom);
  if (!past && !shaped_) return;
  xcb_connection_t* c = XGetXCBConnection(context_.display);
  // A request of an extension the server lacks would close the connection.
  const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
  if (!shape || !shape->present) return;
  const auto id = static_cast<xcb_window_t>(window_);
  if (past) {
    // In the window's own coordinates.
    const int x0 = std::max(visible->left, w.left) - w.left,
              y0 = std::max(visible->top, w.top) - w.top,
              x1 = std::min(visible->right, w.right) - w.left,
              y1 = std::min(visible->bottom, w.bottom) - w.top;
    const xcb_rectangle_t r{static_cast<std::int16_t>(x0), static_cast<std::int16_t>(y0),
                            static_cast<std::uint16_t>(std::max(x1 - x0, 0)),
                            static_cast<std::uint16_t>(std::max(y1 - y0, 0))};
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED,
                         id, 0, 0, 1, &r);
  } else {
    xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, id, 0, 0, XCB_NONE);
  }
  shaped_ = past;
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

bool PlayerWindow::OnLayer() {
  return !empty_ && !visible_ && context_.picture && context_.picture->Connected() &&
         OnDesktop();
}

void PlayerWindow::Apply() {
  Display* d = context_.display;
  hiddenPicture_ = false;
  const bool layer = OnLayer();
  if (layer != layerShown_) {
    layerShown_ = layer;
    if (layer) Place();  // cut to the output, no longer to the X parent
    if (!layer) context_.picture->Hide();
    if (onLayer_) onLayer_(layer);
  }
  const bool nowhere = !layer && !empty_ && !visible_ && context_.desktopUnseen && OnDesktop();
  if (layer) {
    XUnmapWindow(d, window_);
    context_.picture->Show(crop_.window);
  } else if (empty_) {
    XUnmapWindow(d, window_);
  } else if (visible_) {
    XMapWindow(d, window_);
  } else if (OnDesktop() && !context_.desktopUnseen) {
    XMapWindow(d, window_);
    if (!context_.stacking || !context_.stacking->Keep(window_)) XLowerWindow(d, window_);
    hiddenPicture_ = true;
  } else {
    XUnmapWindow(d, window_);
  }
  if (hiddenPicture_) {
    context_.hiddenShown.insert(window_);
  } else {
    context_.hiddenShown.erase(window_);
    if (context_.stacking) context_.stacking->Release(window_);
  }
  XFlush(d);
  if (nowhere != nowhere_) {
    nowhere_ = nowhere;
    if (onNowhere_) onNowhere_(nowhere);
  }
}

}  // namespace deskloop::linux_platform
