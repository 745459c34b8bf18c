/*
 * Thin, stateless wrappers over Xlib for the Linux platform. They intern atoms, read 32-bit and
 * 8-bit window properties into owned containers, write WM_CLASS, find a window's parent, test that
 * a window exists, flush or sync, and convert between 0x00BBGGRR colours and pixels of the default
 * colour map. Each function takes the caller's Display and works only through it, and every buffer
 * that Xlib hands back is freed before returning.
 */
#include "platform/linux/x11_util.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace deskloop::linux_platform::x11 {

// With False as the last argument, the server creates the atom when the name is not yet known
// rather than answering None.
Atom Intern(Display* d, const char* name) { return XInternAtom(d, name, False); }

std::optional<std::vector<unsigned long>> LongProperty(Display* d, ::Window w, const char* name,
                                                       Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length is counted in 32-bit units, so at most 1024 items are read and the rest are left
  // unread. Asking for a specific type makes the server return no data when the property has
  // another type.
  const int status = XGetWindowProperty(d, w, Intern(d, name), 0, 1024, False, type, &actualType,
                                        &format, &count, &after, &data);
  if (status != Success) return std::nullopt;
  std::optional<std::vector<unsigned long>> result;
  // A missing property gives actualType None, and a wrong type gives the real type with no data;
  // in both cases the result stays empty.
  if (actualType == type && format == 32 && data) {
    // Xlib hands 32-bit items over as longs.
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    result.emplace(items, items + count);
  }
  // Data can be non-null even when the result was refused, so it is freed on every path.
  if (data) XFree(data);
  return result;
}

std::optional<std::string> TextProperty(Display* d, ::Window w, Atom property) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // 1 << 20 four-byte units allows up to 4 MiB of text. AnyPropertyType accepts any 8-bit type,
  // for example STRING or UTF8_STRING.
  const int status = XGetWindowProperty(d, w, property, 0, 1 << 20, False, AnyPropertyType,
                                        &actualType, &format, &count, &after, &data);
  if (status != Success) return std::nullopt;
  std::optional<std::string> result;
  if (actualType != None && format == 8 && data)
    result.emplace(reinterpret_cast<const char*>(data), count);
  if (data) XFree(data);
  return result;
}

void SetClassHint(Display* d, ::Window w, const std::string& instance,
                  const std::string& className) {
  std::string value = instance;
  // The explicit size passed below keeps both zero bytes: instance "a" and class "B" become
  // "a\0B\0", four bytes.
  value.push_back('\0');
  value += className;
  value.push_back('\0');
  XChangeProperty(d, w, XA_WM_CLASS, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(value.data()),
                  static_cast<int>(value.size()));
}

::Window ParentOf(Display* d, ::Window w) {
  ::Window root = 0, parent = 0;
  ::Window* children = nullptr;
  unsigned int n = 0;
  // The child list is fetched only because XQueryTree requires it, and it is freed at once.
  if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
  if (children) XFree(children);
  return parent;
}

bool Exists(Display* d, ::Window w) {
  // Window 0 is refused without a round trip to the server.
  if (w == 0) return false;
  XWindowAttributes a;
  return XGetWindowAttributes(d, w, &a) != 0;
}

void Flush(Display* d) { XFlush(d); }
// Waits until the server has processed every queued request; False keeps pending events in the
// queue.
void Sync(Display* d) { XSync(d, False); }
::Window DefaultRoot(Display* d) { return DefaultRootWindow(d); }

unsigned long PixelOf(Display* d, std::uint32_t colour) {
  XColor c{};
  // Each 8-bit channel is scaled to 16 bits by 257, so 0xFF becomes 0xFFFF and 0x80 becomes
  // 0x8080. Red comes from the low byte.
  c.red = static_cast<unsigned short>((colour & 0xFF) * 257);
  c.green = static_cast<unsigned short>(((colour >> 8) & 0xFF) * 257);
  c.blue = static_cast<unsigned short>(((colour >> 16) & 0xFF) * 257);
  c.flags = DoRed | DoGreen | DoBlue;
  const int screen = DefaultScreen(d);
  // When the colour cannot be allocated, the screen's black pixel is returned instead.
  if (!XAllocColor(d, DefaultColormap(d, screen), &c)) return BlackPixel(d, screen);
  return c.pixel;
}

std::uint32_t ColourOf(Display* d, unsigned long pixel) {
  XColor c{};
  c.pixel = pixel;
  XQueryColor(d, DefaultColormap(d, DefaultScreen(d)), &c);
  // Taking the high byte of each channel undoes the 257 scaling (0x8080 >> 8 = 0x80), repacked as
  // 0x00BBGGRR.
  return static_cast<std::uint32_t>(c.red >> 8) | (static_cast<std::uint32_t>(c.green >> 8) << 8) |
         (static_cast<std::uint32_t>(c.blue >> 8) << 16);
}

}  // namespace deskloop::linux_platform::x11
