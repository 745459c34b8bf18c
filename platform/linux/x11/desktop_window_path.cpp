#include "platform/linux/x11/desktop_window_path.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/Xlib-xcb.h>
#include <xcb/shape.h>

#include <algorithm>

#include "platform/linux/x11/work_area.h"
#include "platform/linux/x11/x11_util.h"

namespace deskloop::linux_platform {

namespace {
unsigned Extent(int from, int to) { return static_cast<unsigned>(std::max(to - from, 1)); }
}  // namespace

DesktopWindowPath::~DesktopWindowPath() {
  if (!window_) return;
  context_.desktopWindow = 0;
  XDestroyWindow(context_.display, window_);
  XFlush(context_.display);
}

bool DesktopWindowPath::Available() {
  // XWayland's window manager may start with the first X client: asked
  // until it has said, not once at start-up.
  if (supported_) return true;
  Display* d = context_.display;
  const x11::Longs names = x11::LongProperty(d, context_.root, "_NET_SUPPORTED", XA_ATOM);
  const unsigned long desktop = x11::Intern(d, "_NET_WM_WINDOW_TYPE_DESKTOP");
  supported_ = names && std::find(names->begin(), names->end(), desktop) != names->end();
  return supported_;
}

void DesktopWindowPath::Make(const Rect& monitor) {
  Display* d = context_.display;
  XSetWindowAttributes a{};
  a.background_pixel = x11::PixelOf(d, backdrop_);
  a.override_redirect = False;
  window_ = XCreateWindow(d, context_.root, monitor.left, monitor.top,
                          Extent(monitor.left, monitor.right), Extent(monitor.top, monitor.bottom),
                          0, CopyFromParent, InputOutput, CopyFromParent,
                          CWBackPixel | CWOverrideRedirect, &a);
  context_.desktopWindow = window_;
  x11::SetClassHint(d, window_, "deskloop", "DeskloopDesktop");
  XStoreName(d, window_, "deskloop");
  // The type before the first map: a window manager reads it then.
  const Atom desktop = x11::Intern(d, "_NET_WM_WINDOW_TYPE_DESKTOP");
  XChangeProperty(d, window_, x11::Intern(d, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&desktop), 1);
  const Atom states[] = {x11::Intern(d, "_NET_WM_STATE_STICKY"),
                         x11::Intern(d, "_NET_WM_STATE_SKIP_TASKBAR"),
                         x11::Intern(d, "_NET_WM_STATE_SKIP_PAGER")};
  XChangeProperty(d, window_, x11::Intern(d, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(states), 3);
  const long everyDesktop = 0xFFFFFFFF;
  XChangeProperty(d, window_, x11::Intern(d, "_NET_WM_DESKTOP"), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&everyDesktop), 1);
  XWMHints hints{};
  hints.flags = InputHint | StateHint;
  hints.input = False;
  hints.initial_state = NormalState;
  XSetWMHints(d, window_, &hints);
  // The place asked for is the one meant (a window manager may otherwise
  // place it as it places new windows).
  XSizeHints size{};
  size.flags = USPosition | USSize | PPosition | PSize;
  size.x = monitor.left;
  size.y = monitor.top;
  size.width = static_cast<int>(Extent(monitor.left, monitor.right));
  size.height = static_cast<int>(Extent(monitor.top, monitor.bottom));
  XSetWMNormalHints(d, window_, &size);
  // No input: clicks go to what the compositor has below (its background,
  // the desktop icons), and the window is never focused by one.
  xcb_connection_t* c = XGetXCBConnection(d);
  xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                       static_cast<xcb_window_t>(window_), 0, 0, 0, nullptr);
  monitor_ = monitor;
}

VisibleCrop DesktopWindowPath::Cut(unsigned long, const Rect& rect, const PictureSize& picture,
                                   bool stretch) {
  // The primary monitor as it is now: the platform places the picture again
  // after every change of screen or monitors.
  const Rect monitor = PrimaryMonitorArea(context_.display, context_.root);
  if (!window_) {
    Make(monitor);
  } else if (!(monitor == monitor_)) {
    XMoveResizeWindow(context_.display, window_, monitor.left, monitor.top,
                      Extent(monitor.left, monitor.right), Extent(monitor.top, monitor.bottom));
    monitor_ = monitor;
  }
  const Rect inside{rect.left - monitor.left, rect.top - monitor.top, rect.right - monitor.left,
                    rect.bottom - monitor.top};
  return CropToVisible(inside, {0, 0, monitor.right - monitor.left, monitor.bottom - monitor.top},
                       picture, stretch);
}

void DesktopWindowPath::Show(unsigned long window, const Rect& shown) {
  Display* d = context_.display;
  if (!window_) return;  // Cut makes it, always first
  if (x11::ParentOf(d, window) != window_) x11::Reparent(d, window, window_, shown.left, shown.top);
  XMoveResizeWindow(d, window, shown.left, shown.top, Extent(shown.left, shown.right),
                    Extent(shown.top, shown.bottom));
  XMapWindow(d, window);
  if (!mapped_) {
    XMapWindow(d, window_);
    mapped_ = true;
  }
}

void DesktopWindowPath::Hide(unsigned long window) {
  Display* d = context_.display;
  if (!window_) return;
  // Still inside (the picture hidden or emptied on the desktop): back onto
  // the root, unmapped, where the program thinks it is.
  if (x11::ParentOf(d, window) == window_) {
    XUnmapWindow(d, window);
    x11::Reparent(d, window, context_.root, 0, 0);
  }
  if (mapped_) {
    XUnmapWindow(d, window_);
    mapped_ = false;
  }
}

void DesktopWindowPath::SetBackdrop(std::uint32_t colour) {
  backdrop_ = colour & 0xFFFFFF;
  if (!window_) return;
  XSetWindowBackground(context_.display, window_, x11::PixelOf(context_.display, backdrop_));
  XClearWindow(context_.display, window_);
  XFlush(context_.display);
}

}  // namespace deskloop::linux_platform
