// Small X helpers the Linux platform's pieces share. The header names no
// Xlib or xcb type, so that files which include Qt can use it.
//
// Every query on a window or pixmap that may belong to another client goes
// through xcb on the display's own connection and takes its error back with
// the reply: another client's window can go away at any moment, and an
// error handed to Xlib's handler would end the process whenever libmpv has
// left Xlib's default handler in place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct _XDisplay;

namespace deskloop::linux_platform::x11 {

using XWindow = unsigned long;
using XAtom = unsigned long;

XAtom Intern(_XDisplay* d, const char* name);

// The 32-bit items of a property (CARDINAL, PIXMAP, WINDOW, ATOM), or
// nothing when the window lacks it, has it in another type or format, or is
// gone.
using Longs = std::optional<std::vector<unsigned long>>;
Longs LongProperty(_XDisplay* d, XWindow w, const char* name, XAtom type);
// The same for many windows in one round trip.
std::vector<Longs> LongPropertyOfEach(_XDisplay* d, const std::vector<XWindow>& windows,
                                      const char* name, XAtom type);
// A text property's bytes, or nothing when the window lacks it or is gone.
std::optional<std::string> TextProperty(_XDisplay* d, XWindow w, XAtom property);

// WM_CLASS: instance and class, each followed by a zero byte.
void SetClassHint(_XDisplay* d, XWindow w, const std::string& instance,
                  const std::string& className);

// The window's parent, or 0 when the window does not exist.
XWindow ParentOf(_XDisplay* d, XWindow w);
// Children bottom to top, as the server stacks them; none for a window
// that is gone.
std::vector<XWindow> Children(_XDisplay* d, XWindow w);
std::vector<std::vector<XWindow>> ChildrenOfEach(_XDisplay* d, const std::vector<XWindow>& windows);
bool Exists(_XDisplay* d, XWindow w);

struct WindowState {
  int x = 0, y = 0;
  bool viewable = false;  // mapped, and its ancestors too
  bool inputOnly = false;
};
std::optional<WindowState> StateOf(_XDisplay* d, XWindow w);
std::vector<std::optional<WindowState>> StateOfEach(_XDisplay* d,
                                                    const std::vector<XWindow>& windows);

// Where (x, y) of from lies in to's coordinates, or nothing when either
// window is gone.
std::optional<std::pair<int, int>> Translate(_XDisplay* d, XWindow from, XWindow to, int x, int y);

struct PixmapShape {
  unsigned width = 0, height = 0, depth = 0;
  bool operator==(const PixmapShape&) const = default;
};
// The drawable's size and depth, or nothing when the id names none.
std::optional<PixmapShape> ShapeOf(_XDisplay* d, unsigned long drawable);

// Whether a compositor keeps the window's contents off the screen
// (Composite's redirection): then what the window reads back is what the
// compositor was given or drew, not what X painted on the screen. False
// without the extension, and for a window that is not mapped.
bool Redirected(_XDisplay* d, XWindow w);

// Requests whose failure is answered, not handed to an error handler:
// false when the server refused them (a window or pixmap that is gone).
bool Reparent(_XDisplay* d, XWindow w, XWindow parent, int x, int y);
bool SetBackgroundPixmap(_XDisplay* d, XWindow w, unsigned long pixmap);
// Stacks w directly above sibling, or at the bottom for sibling 0.
bool StackAbove(_XDisplay* d, XWindow w, XWindow sibling);
// Adds events to the ones this connection selects on w.
bool SelectMore(_XDisplay* d, XWindow w, std::uint32_t events);

void Flush(_XDisplay* d);
void Sync(_XDisplay* d);
XWindow DefaultRoot(_XDisplay* d);
// The name the connection was opened with, to open another to it.
const char* DisplayName(_XDisplay* d);

// 0x00BBGGRR to and from the pixel of the screen's default colour map.
unsigned long PixelOf(_XDisplay* d, std::uint32_t colour);
std::uint32_t ColourOf(_XDisplay* d, unsigned long pixel);

}  // namespace deskloop::linux_platform::x11
