/*
 * Cuts the picture to what the player window's parent shows and, on the root, to the primary
 * monitor, then places, maps and stacks the window there. Cut records that monitor's rectangle in
 * monitorCut_, and Show's ShapeTo reads it to clip the window where it overhangs the monitor, so
 * the shape follows the cut made last. Hide clears the cut and the shape and takes the window out
 * of the stacking.
 */
#include "platform/linux/x11/root_path.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>

#include "platform/linux/x11/desktop_stacking.h"
#include "platform/linux/x11/work_area.h"
#include "platform/linux/x11/x11_util.h"

namespace deskloop::linux_platform {

VisibleCrop CutToParent(LinuxContext& context, unsigned long window, const Rect& rect,
                        const PictureSize& picture, bool stretch, Rect* monitorCut) {
  if (monitorCut) *monitorCut = Rect{};
  Display* d = context.display;
  // The parent may be another client's window, gone by now.
  const unsigned long parentId = x11::ParentOf(d, window);
  const auto parent = x11::ShapeOf(d, parentId);
  // With wholeRectangleWindow set, or a parent whose shape cannot be read, the rectangle comes
  // back uncropped.
  if (context.wholeRectangleWindow || !parent) return VisibleCrop{rect};
  Rect visible{0, 0, static_cast<int>(parent->width), static_cast<int>(parent->height)};
  if (parentId == context.root) {
    const Rect m = PrimaryMonitorArea(d, context.root);
    // A 3840x1080 root with a primary monitor at 0,0,1920,1080 gives both as that monitor, unlike
    // visible, so it is recorded; a monitor covering the whole root leaves monitorCut empty.
    const Rect both{std::max(m.left, visible.left), std::max(m.top, visible.top),
                    std::min(m.right, visible.right), std::min(m.bottom, visible.bottom)};
    // One monitor over the whole root: the root's edges cut, as before.
    if (both.right > both.left && both.bottom > both.top && !(both == visible)) {
      visible = both;
      if (monitorCut) *monitorCut = both;
    }
  }
  return CropToVisible(rect, visible, picture, stretch);
}

void RootPath::Show(unsigned long window, const Rect& shown) {
  Display* d = context_.display;
  XMoveResizeWindow(d, window, shown.left, shown.top,
                    static_cast<unsigned>(shown.right - shown.left),
                    static_cast<unsigned>(shown.bottom - shown.top));
  ShapeTo(window, shown);
  XMapWindow(d, window);
  // Without a stacking connection, or when Keep refuses, the window is at least lowered to the
  // bottom of its siblings.
  if (!context_.stacking || !context_.stacking->Keep(window)) XLowerWindow(d, window);
}

void RootPath::Hide(unsigned long window) {
  // Cleared first, so that ShapeTo with an empty rectangle sees no cut and resets a shaped window
  // to whole.
  monitorCut_ = Rect{};
  ShapeTo(window, Rect{});
  if (context_.stacking) context_.stacking->Release(window);
}

void RootPath::ShapeTo(unsigned long window, const Rect& w) {
  // mpv's cut may leave the window up to two source pixels past the
  // monitor, which is another monitor's part of the root.
  const Rect& m = monitorCut_;
  const bool cut = m.right > m.left && m.bottom > m.top;
  const bool past =
      cut && (w.left < m.left || w.top < m.top || w.right > m.right || w.bottom > m.bottom);
  // Nothing to do when the window is neither clipped now nor was before.
  if (!past && !shaped_) return;
  xcb_connection_t* c = XGetXCBConnection(context_.display);
  // A request of an extension the server lacks would close the connection.
  const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
  if (!shape || !shape->present) return;
  const auto id = static_cast<xcb_window_t>(window);
  if (past) {
    // In the window's own coordinates.
    const int x0 = std::max(m.left, w.left) - w.left, y0 = std::max(m.top, w.top) - w.top,
              x1 = std::min(m.right, w.right) - w.left, y1 = std::min(m.bottom, w.bottom) - w.top;
    const xcb_rectangle_t r{static_cast<std::int16_t>(x0), static_cast<std::int16_t>(y0),
                            static_cast<std::uint16_t>(std::max(x1 - x0, 0)),
                            static_cast<std::uint16_t>(std::max(y1 - y0, 0))};
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED,
                         id, 0, 0, 1, &r);
  } else {
    // A None mask removes the bounding shape, making the window whole again.
    xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, id, 0, 0, XCB_NONE);
  }
  shaped_ = past;
}

}  // namespace deskloop::linux_platform
