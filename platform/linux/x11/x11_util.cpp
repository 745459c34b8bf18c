/*
 * Shared X helpers for the Linux platform. Most queries go over the xcb connection beneath the
 * Xlib display, so an error comes back with its reply or checked cookie instead of reaching Xlib's
 * error handler. Ask turns a cookie into an owned reply, or null. Check turns a checked void
 * request into true or false. AskEach sends the request for every window in a list before reading
 * any reply, so a whole batch costs one round trip. The public helpers are built on these three,
 * and the colour helpers at the end convert between 0x00BBGGRR and pixels of the default colour
 * map through Xlib.
 */
#include "platform/linux/x11/x11_util.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <xcb/composite.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace deskloop::linux_platform::x11 {

namespace {

// xcb allocates every reply and error with malloc, so std::free is the matching release.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// The xcb connection that the Xlib display runs on, so xcb requests go out on the same connection
// as Xlib's own.
xcb_connection_t* Xcb(Display* d) { return XGetXCBConnection(d); }

// A reply, or null with any error freed.
template <class T, class Cookie, class ReplyFn>
Reply<T> Ask(Display* d, Cookie cookie, ReplyFn reply) {
  // With an error out-pointer given, xcb hands a failed request's error back here instead of
  // queuing it as an event. It is freed at once, so callers only see a null reply.
  xcb_generic_error_t* error = nullptr;
  Reply<T> r(reply(Xcb(d), cookie, &error));
  std::free(error);
  return r;
}

// Meant for requests sent with a _checked variant: xcb_request_check waits until the server has
// handled the request and returns its error, if any, which is freed once it has become a bool.
bool Check(Display* d, xcb_void_cookie_t cookie) {
  xcb_generic_error_t* error = xcb_request_check(Xcb(d), cookie);
  const bool done = error == nullptr;
  std::free(error);
  return done;
}

// Every request sent before the first answer is read: one round trip.
template <class T, class Cookie, class Send, class ReplyFn>
std::vector<Reply<T>> AskEach(Display* d, const std::vector<XWindow>& windows, Send send,
                              ReplyFn reply) {
  // All cookies are collected first, so the server has every request before the first reply is
  // awaited.
  std::vector<Cookie> cookies;
  cookies.reserve(windows.size());
  for (XWindow w : windows) cookies.push_back(send(Xcb(d), static_cast<xcb_window_t>(w)));
  std::vector<Reply<T>> out;
  out.reserve(windows.size());
  // Replies are read in the order they were sent, so out[i] always belongs to windows[i], and is
  // null where that window's request failed.
  for (std::size_t i = 0; i < windows.size(); ++i)
    out.push_back(Ask<T>(d, cookies[i], reply));
  return out;
}

}  // namespace

Atom Intern(Display* d, const char* name) { return XInternAtom(d, name, False); }

std::vector<Longs> LongPropertyOfEach(Display* d, const std::vector<XWindow>& windows,
                                      const char* name, Atom type) {
  // The atom is interned before the batch, which adds one round trip to the batched one.
  const auto property = static_cast<xcb_atom_t>(Intern(d, name));
  const auto replies = AskEach<xcb_get_property_reply_t, xcb_get_property_cookie_t>(
      d, windows,
      [&](xcb_connection_t* c, xcb_window_t w) {
        // Offset and length count 32-bit units, so at most 1024 items are read. Passing the type
        // makes the server send no value when the stored type differs.
        return xcb_get_property(c, 0, w, property, static_cast<xcb_atom_t>(type), 0, 1024);
      },
      xcb_get_property_reply);
  std::vector<Longs> out;
  for (const auto& r : replies) {
    // A missing property replies with type None, and a mismatched type replies with the actual
    // type. Both end as an empty optional, as do a failed reply and any format other than 32.
    if (!r || r->type != type || r->format != 32) {
      out.emplace_back();
      continue;
    }
    // xcb_get_property_value_length counts bytes, so dividing by 4 gives the item count: a 16-byte
    // _NET_WORKAREA yields 4 items, each widened to unsigned long.
    const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    out.emplace_back(std::in_place, items, items + xcb_get_property_value_length(r.get()) / 4);
  }
  return out;
}

Longs LongProperty(Display* d, ::Window w, const char* name, Atom type) {
  // front() always has an element, because the batch returns one entry per window passed in.
  return LongPropertyOfEach(d, {w}, name, type).front();
}

std::optional<std::string> TextProperty(Display* d, ::Window w, Atom property) {
  // Window 0 is taken as no window, without asking the server.
  if (w == 0) return std::nullopt;
  const auto r = Ask<xcb_get_property_reply_t>(
      d,
      xcb_get_property(Xcb(d), 0, static_cast<xcb_window_t>(w), static_cast<xcb_atom_t>(property),
                       XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
      xcb_get_property_reply);
  // Any type with format 8 is accepted, so both STRING and UTF8_STRING bytes come back
  // unconverted. At most 1<<20 32-bit units are requested.
  if (!r || r->type == XCB_NONE || r->format != 8) return std::nullopt;
  return std::string(static_cast<const char*>(xcb_get_property_value(r.get())),
                     static_cast<std::size_t>(xcb_get_property_value_length(r.get())));
}

void SetClassHint(Display* d, ::Window w, const std::string& instance,
                  const std::string& className) {
  // Two zero-terminated strings back to back: instance "app" and class "App" give the 8 bytes
  // "app\0App\0".
  std::string value = instance;
  value.push_back('\0');
  value += className;
  value.push_back('\0');
  XChangeProperty(d, w, XA_WM_CLASS, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(value.data()),
                  static_cast<int>(value.size()));
}

std::vector<std::vector<XWindow>> ChildrenOfEach(Display* d, const std::vector<XWindow>& windows) {
  const auto replies = AskEach<xcb_query_tree_reply_t, xcb_query_tree_cookie_t>(
      d, windows, xcb_query_tree, xcb_query_tree_reply);
  std::vector<std::vector<XWindow>> out;
  for (const auto& r : replies) {
    if (!r) {
      out.emplace_back();
      continue;
    }
    // The children arrive in the server's stacking order, bottom first.
    const xcb_window_t* c = xcb_query_tree_children(r.get());
    out.emplace_back(c, c + xcb_query_tree_children_length(r.get()));
  }
  return out;
}

std::vector<XWindow> Children(Display* d, ::Window w) { return ChildrenOfEach(d, {w}).front(); }

::Window ParentOf(Display* d, ::Window w) {
  // Window 0 answers 0 without a request.
  if (w == 0) return 0;
  const auto r = Ask<xcb_query_tree_reply_t>(d, xcb_query_tree(Xcb(d), static_cast<xcb_window_t>(w)),
                                             xcb_query_tree_reply);
  // The root's parent is reported as 0, so loops that walk up with ParentOf end at the root or at
  // a window that is gone.
  return r ? r->parent : 0;
}

std::vector<std::optional<WindowState>> StateOfEach(Display* d,
                                                    const std::vector<XWindow>& windows) {
  // Two batches, one for attributes and one for geometry, so any number of windows costs two round
  // trips.
  const auto attributes =
      AskEach<xcb_get_window_attributes_reply_t, xcb_get_window_attributes_cookie_t>(
          d, windows, xcb_get_window_attributes, xcb_get_window_attributes_reply);
  const auto geometries = AskEach<xcb_get_geometry_reply_t, xcb_get_geometry_cookie_t>(
      d, windows, xcb_get_geometry, xcb_get_geometry_reply);
  std::vector<std::optional<WindowState>> out;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const auto& a = attributes[i];
    const auto& g = geometries[i];
    // A window that failed either query, for example one destroyed between the two batches, yields
    // an empty entry.
    if (!a || !g)
      out.emplace_back();
    else
      out.push_back(WindowState{g->x, g->y, a->map_state == XCB_MAP_STATE_VIEWABLE,
                                a->_class == XCB_WINDOW_CLASS_INPUT_ONLY});
  }
  return out;
}

std::optional<WindowState> StateOf(Display* d, ::Window w) { return StateOfEach(d, {w}).front(); }

// A window exists here when both its attribute query and its geometry query succeed.
bool Exists(Display* d, ::Window w) { return StateOf(d, w).has_value(); }

std::optional<std::pair<int, int>> Translate(Display* d, ::Window from, ::Window to, int x, int y) {
  // The protocol carries 16-bit signed coordinates, so x and y are narrowed to that range.
  const auto t = Ask<xcb_translate_coordinates_reply_t>(
      d,
      xcb_translate_coordinates(Xcb(d), static_cast<xcb_window_t>(from),
                                static_cast<xcb_window_t>(to), static_cast<std::int16_t>(x),
                                static_cast<std::int16_t>(y)),
      xcb_translate_coordinates_reply);
  if (!t) return std::nullopt;
  return std::pair<int, int>{t->dst_x, t->dst_y};
}

std::optional<PixmapShape> ShapeOf(Display* d, unsigned long drawable) {
  // Id 0 is None and names no drawable, so no request is sent.
  if (drawable == 0) return std::nullopt;
  const auto g = Ask<xcb_get_geometry_reply_t>(
      d, xcb_get_geometry(Xcb(d), static_cast<xcb_drawable_t>(drawable)), xcb_get_geometry_reply);
  if (!g) return std::nullopt;
  // GetGeometry answers for windows as well as pixmaps, so a window id also gets a shape here.
  return PixmapShape{g->width, g->height, g->depth};
}

bool Redirected(Display* d, ::Window w) {
  xcb_connection_t* c = Xcb(d);
  // xcb_get_extension_data caches the extension query, so only the first call on a connection
  // waits for the server.
  const xcb_query_extension_reply_t* composite = xcb_get_extension_data(c, &xcb_composite_id);
  if (!composite || !composite->present) return false;
  // The protocol wants the version agreed before the extension's other
  // requests; asking again is harmless.
  if (!Ask<xcb_composite_query_version_reply_t>(
          d, xcb_composite_query_version(c, XCB_COMPOSITE_MAJOR_VERSION, XCB_COMPOSITE_MINOR_VERSION),
          xcb_composite_query_version_reply))
    return false;
  // Only a redirected window has a pixmap of its own to name; any other
  // is refused with a Match error.
  const xcb_pixmap_t pixmap = xcb_generate_id(c);
  // The request is checked, so the Match error for a window that is not redirected, or any error
  // for a window that is gone, comes back as false.
  if (!Check(d, xcb_composite_name_window_pixmap_checked(c, static_cast<xcb_window_t>(w), pixmap)))
    return false;
  // The name only served as the test; the pixmap is freed at once so that it keeps nothing of the
  // window.
  xcb_free_pixmap(c, pixmap);
  return true;
}

bool Reparent(Display* d, ::Window w, ::Window parent, int x, int y) {
  return Check(d, xcb_reparent_window_checked(Xcb(d), static_cast<xcb_window_t>(w),
                                              static_cast<xcb_window_t>(parent),
                                              static_cast<std::int16_t>(x),
                                              static_cast<std::int16_t>(y)));
}

bool SetBackgroundPixmap(Display* d, ::Window w, unsigned long pixmap) {
  // The id is narrowed to the protocol's 32-bit value; 0 (None) leaves the window with no
  // background pixmap.
  const std::uint32_t value = static_cast<std::uint32_t>(pixmap);
  return Check(d, xcb_change_window_attributes_checked(Xcb(d), static_cast<xcb_window_t>(w),
                                                       XCB_CW_BACK_PIXMAP, &value));
}

bool StackAbove(Display* d, ::Window w, ::Window sibling) {
  const auto c = Xcb(d);
  const auto id = static_cast<xcb_window_t>(w);
  if (sibling == 0) {
    // With no sibling, stack mode Below alone puts w under all its siblings.
    const std::uint32_t mode = XCB_STACK_MODE_BELOW;
    return Check(d, xcb_configure_window_checked(c, id, XCB_CONFIG_WINDOW_STACK_MODE, &mode));
  }
  // Values follow the order of the mask bits, sibling (0x20) before stack mode (0x40), as the
  // protocol requires.
  const std::uint32_t values[] = {static_cast<std::uint32_t>(sibling), XCB_STACK_MODE_ABOVE};
  return Check(d, xcb_configure_window_checked(
                      c, id, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values));
}

bool SelectMore(Display* d, ::Window w, std::uint32_t events) {
  const auto id = static_cast<xcb_window_t>(w);
  // This connection's current mask is read first, because setting the event mask replaces this
  // client's whole selection.
  const auto a = Ask<xcb_get_window_attributes_reply_t>(d, xcb_get_window_attributes(Xcb(d), id),
                                                        xcb_get_window_attributes_reply);
  if (!a) return false;
  // OR keeps what was already selected: mask 0x1 plus events 0x4 gives 0x5.
  const std::uint32_t mask = a->your_event_mask | events;
  return Check(d, xcb_change_window_attributes_checked(Xcb(d), id, XCB_CW_EVENT_MASK, &mask));
}

void Flush(Display* d) { XFlush(d); }
// XSync waits until every request sent so far has been processed, and keeps queued events.
void Sync(Display* d) { XSync(d, False); }
::Window DefaultRoot(Display* d) { return DefaultRootWindow(d); }
const char* DisplayName(Display* d) { return DisplayString(d); }

unsigned long PixelOf(Display* d, std::uint32_t colour) {
  XColor c{};
  // Each 8-bit channel times 257 fills the 16-bit range exactly: 0xFF becomes 0xFFFF and 0x80
  // becomes 0x8080. Red sits in the low byte and blue in the third.
  c.red = static_cast<unsigned short>((colour & 0xFF) * 257);
  c.green = static_cast<unsigned short>(((colour >> 8) & 0xFF) * 257);
  c.blue = static_cast<unsigned short>(((colour >> 16) & 0xFF) * 257);
  c.flags = DoRed | DoGreen | DoBlue;
  const int screen = DefaultScreen(d);
  // XAllocColor picks the closest pixel the colour map can give; when it fails, the screen's black
  // pixel is returned.
  if (!XAllocColor(d, DefaultColormap(d, screen), &c)) return BlackPixel(d, screen);
  return c.pixel;
}

std::uint32_t ColourOf(Display* d, unsigned long pixel) {
  XColor c{};
  c.pixel = pixel;
  XQueryColor(d, DefaultColormap(d, DefaultScreen(d)), &c);
  // Keeps the top 8 bits of each 16-bit channel, undoing PixelOf for colours the map holds
  // exactly: a red of 0x8080 comes back as 0x80.
  return static_cast<std::uint32_t>(c.red >> 8) | (static_cast<std::uint32_t>(c.green >> 8) << 8) |
         (static_cast<std::uint32_t>(c.blue >> 8) << 16);
}

}  // namespace deskloop::linux_platform::x11
