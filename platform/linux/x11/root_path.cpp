#include "platform/linux/x11/root_path.h"

#include <X11/Xlib.h>

#include "platform/linux/x11/desktop_stacking.h"
#include "platform/linux/x11/x11_util.h"

namespace deskloop::linux_platform {

VisibleCrop CutToParent(LinuxContext& context, unsigned long window, const Rect& rect,
                        const PictureSize& picture, bool stretch) {
  // The parent may be another client's window, gone by now.
  const auto parent = x11::ShapeOf(context.display, x11::ParentOf(context.display, window));
  if (context.wholeRectangleWindow || !parent) return VisibleCrop{rect};
  return CropToVisible(rect, static_cast<int>(parent->width), static_cast<int>(parent->height),
                       picture, stretch);
}

void RootPath::Show(unsigned long window, const Rect& shown) {
  Display* d = context_.display;
  XMoveResizeWindow(d, window, shown.left, shown.top,
                    static_cast<unsigned>(shown.right - shown.left),
                    static_cast<unsigned>(shown.bottom - shown.top));
  XMapWindow(d, window);
  if (!context_.stacking || !context_.stacking->Keep(window)) XLowerWindow(d, window);
}

void RootPath::Hide(unsigned long window) {
  if (context_.stacking) context_.stacking->Release(window);
}

}  // namespace deskloop::linux_platform
