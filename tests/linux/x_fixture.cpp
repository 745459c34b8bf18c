/*
 * Prepares the root window of an X display for the tests and reads X state back: the EWMH work
 * area, wallpaper pixmaps published in _XROOTPMAP_ID and ESETROOT_PMAP_ID, decoy and desktop-type
 * windows, and queries of geometry, class, properties, stacking order and pixels. The functions
 * that change the server's state sync, or close their connection, before returning, so a test
 * reading through another connection sees the change. Colours are 0x00BBGGRR and become pixels
 * through the default colormap. Resources made here belong to the connection passed in, except the
 * pixmap SetRetainedRootPixmap keeps.
 */
#include "tests/linux/x_fixture.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/Xlib-xcb.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace deskloop::linux_tests {

namespace {
// Interns the atom, creating it when absent because only_if_exists is False, so the property calls
// never receive None.
Atom A(Display* d, const char* n) { return XInternAtom(d, n, False); }

// Scales each 8-bit channel of 0x00BBGGRR to 16 bits by multiplying by 257, so 0xFF becomes 0xFFFF
// and 0x80 becomes 0x8080. It then returns the pixel XAllocColor gives for that colour in the
// default colormap.
unsigned long Pixel(Display* d, std::uint32_t c) {
  XColor x{};
  x.red = static_cast<unsigned short>((c & 0xFF) * 257);
  x.green = static_cast<unsigned short>(((c >> 8) & 0xFF) * 257);
  x.blue = static_cast<unsigned short>(((c >> 16) & 0xFF) * 257);
  XAllocColor(d, DefaultColormap(d, DefaultScreen(d)), &x);
  return x.pixel;
}
}  // namespace

unsigned long Root(Display* d) { return DefaultRootWindow(d); }
void Sync(Display* d) { XSync(d, False); }

void SetWorkArea(Display* d, int x, int y, int w, int h) {
  // Format-32 property data goes to Xlib as an array of long. _NET_CURRENT_DESKTOP is set to 0
  // because _NET_WORKAREA holds one x, y, width, height group per desktop.
  long area[4] = {x, y, w, h};
  long desktop = 0;
  XChangeProperty(d, Root(d), A(d, "_NET_CURRENT_DESKTOP"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&desktop), 1);
  XChangeProperty(d, Root(d), A(d, "_NET_WORKAREA"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(area), 4);
  XSync(d, False);
}

void ClearWorkArea(Display* d) {
  XDeleteProperty(d, Root(d), A(d, "_NET_CURRENT_DESKTOP"));
  XDeleteProperty(d, Root(d), A(d, "_NET_WORKAREA"));
  XSync(d, False);
}

// Both properties are deleted first, so one not asked for is absent rather than left over from an
// earlier call. The four fills paint 32 x 32 quadrants, with i % 2 choosing the column and i / 2
// the row.
unsigned long SetRootPixmap(Display* d, bool xrootpmap, bool esetroot) {
  const int screen = DefaultScreen(d);
  const Pixmap p = XCreatePixmap(d, Root(d), 64, 64, static_cast<unsigned>(DefaultDepth(d, screen)));
  GC gc = XCreateGC(d, p, 0, nullptr);
  const std::uint32_t colours[4] = {0x0000C0FF, 0x00804020, 0x00FFFFFF, 0x00208040};
  for (int i = 0; i < 4; ++i) {
    XSetForeground(d, gc, Pixel(d, colours[i]));
    XFillRectangle(d, p, gc, (i % 2) * 32, (i / 2) * 32, 32, 32);
  }
  XFreeGC(d, gc);
  XDeleteProperty(d, Root(d), A(d, "_XROOTPMAP_ID"));
  XDeleteProperty(d, Root(d), A(d, "ESETROOT_PMAP_ID"));
  if (xrootpmap)
    XChangeProperty(d, Root(d), A(d, "_XROOTPMAP_ID"), XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&p), 1);
  if (esetroot)
    XChangeProperty(d, Root(d), A(d, "ESETROOT_PMAP_ID"), XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&p), 1);
  XSetWindowBackgroundPixmap(d, Root(d), p);
  XClearWindow(d, Root(d));
  XSync(d, False);
  return p;
}

unsigned long SetRetainedRootPixmap() {
  Display* setter = XOpenDisplay(nullptr);
  const unsigned long p = SetRootPixmap(setter, true, true);
  // RetainPermanent keeps the pixmap in the server after its client closes, so the returned id
  // stays valid though no open connection owns it.
  XSetCloseDownMode(setter, RetainPermanent);
  XCloseDisplay(setter);
  return p;
}

bool DrawableExists(Display* d, unsigned long id) {
  // The request goes through xcb, so a missing drawable comes back in error rather than reaching
  // Xlib's error handler, whose default exits the process. The error and the reply are both
  // malloc'd and freed here.
  xcb_connection_t* c = XGetXCBConnection(d);
  xcb_generic_error_t* error = nullptr;
  xcb_get_geometry_reply_t* r =
      xcb_get_geometry_reply(c, xcb_get_geometry(c, static_cast<xcb_drawable_t>(id)), &error);
  std::free(error);
  const bool exists = r != nullptr;
  std::free(r);
  return exists;
}

unsigned long PublishOtherEsetroot(Display* d) {
  const Pixmap p = XCreatePixmap(d, Root(d), 8, 8, static_cast<unsigned>(DefaultDepth(d, DefaultScreen(d))));
  XChangeProperty(d, Root(d), A(d, "ESETROOT_PMAP_ID"), XA_PIXMAP, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&p), 1);
  XSync(d, False);
  return p;
}

void SetRootColour(Display* d, std::uint32_t colour) {
  XDeleteProperty(d, Root(d), A(d, "_XROOTPMAP_ID"));
  XDeleteProperty(d, Root(d), A(d, "ESETROOT_PMAP_ID"));
  XSetWindowBackground(d, Root(d), Pixel(d, colour));
  XClearWindow(d, Root(d));
  XSync(d, False);
}

// Reads at most one 32-bit item of type PIXMAP. Xlib returns format-32 data as longs, hence the
// unsigned long read. A missing property, another type or no item leaves the result empty.
std::optional<unsigned long> RootPixmapProperty(Display* d, const char* name) {
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<unsigned long> out;
  if (XGetWindowProperty(d, Root(d), A(d, name), 0, 1, False, XA_PIXMAP, &type, &format, &n,
                         &after, &data) == Success &&
      type == XA_PIXMAP && n == 1)
    out = *reinterpret_cast<unsigned long*>(data);
  if (data) XFree(data);
  return out;
}

Geometry GeometryOf(Display* d, unsigned long window) {
  Geometry g;
  XWindowAttributes a;
  // When the attributes cannot be read, the default Geometry comes back: zero size, parent 0,
  // unmapped.
  if (!XGetWindowAttributes(d, window, &a)) return g;
  g.x = a.x;
  g.y = a.y;
  g.width = static_cast<unsigned>(a.width);
  g.height = static_cast<unsigned>(a.height);
  g.mapped = a.map_state != IsUnmapped;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned n = 0;
  if (XQueryTree(d, window, &root, &parent, &children, &n)) g.parent = parent;
  if (children) XFree(children);
  return g;
}

unsigned long MakeWindow(Display* d, unsigned long parent, const char* className,
                         const char* caption, bool mapped) {
  const Window w = XCreateSimpleWindow(d, parent, 0, 0, 640, 480, 0, 0, 0);
  XClassHint hint{const_cast<char*>("test"), const_cast<char*>(className)};
  XSetClassHint(d, w, &hint);
  if (*caption) XStoreName(d, w, caption);
  if (mapped) XMapWindow(d, w);
  XSync(d, False);
  return w;
}

void DestroyWindow(Display* d, unsigned long window) {
  XDestroyWindow(d, window);
  XSync(d, False);
}

unsigned long MakeDesktopWindow(Display* d, std::uint32_t colour, bool framed) {
  const int screen = DefaultScreen(d);
  const unsigned w = static_cast<unsigned>(DisplayWidth(d, screen));
  const unsigned h = static_cast<unsigned>(DisplayHeight(d, screen));
  const Window top = XCreateSimpleWindow(d, Root(d), 0, 0, w, h, 0, 0, Pixel(d, colour));
  // With a frame, the desktop type goes on the inner window and the outer window has none. The
  // inner window is mapped first, so both show once the outer window is mapped.
  const Window client =
      framed ? XCreateSimpleWindow(d, top, 0, 0, w, h, 0, 0, Pixel(d, colour)) : top;
  const Atom type = A(d, "_NET_WM_WINDOW_TYPE_DESKTOP");
  XChangeProperty(d, client, A(d, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&type), 1);
  XMapWindow(d, client);
  XMapWindow(d, top);
  XSync(d, False);
  return top;
}

std::vector<unsigned long> TopLevels(Display* d) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned n = 0;
  std::vector<unsigned long> out;
  // The order is XQueryTree's, bottom to top of the stack; the vector is empty when the query
  // fails.
  if (XQueryTree(d, Root(d), &root, &parent, &children, &n)) out.assign(children, children + n);
  if (children) XFree(children);
  return out;
}

// Raw pixel values row by row, y outer and x inner, so pixel (x, y) sits at y * width + x; the
// result is empty when XGetImage fails.
std::vector<std::uint32_t> RootPixels(Display* d) {
  const int screen = DefaultScreen(d);
  const int w = DisplayWidth(d, screen), h = DisplayHeight(d, screen);
  std::vector<std::uint32_t> out;
  XImage* image = XGetImage(d, Root(d), 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                            AllPlanes, ZPixmap);
  if (!image) return out;
  out.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)));
  XDestroyImage(image);
  return out;
}

// Only the class part of WM_CLASS; empty when the window has none.
std::string ClassOf(Display* d, unsigned long window) {
  XClassHint hint{};
  std::string out;
  if (XGetClassHint(d, window, &hint)) {
    out = hint.res_class ? hint.res_class : "";
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
  }
  return out;
}

}  // namespace deskloop::linux_tests
