// Setting the root window up and reading X state back, for the tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace deskloop::linux_tests {

struct Geometry {
  int x = 0, y = 0;
  unsigned width = 0, height = 0;
  unsigned long parent = 0;
  bool mapped = false;
};

void SetWorkArea(_XDisplay* d, int x, int y, int w, int h);
void ClearWorkArea(_XDisplay* d);
// A patterned pixmap shown as the root's background and published in the
// named properties (either may be skipped). Returns its id.
unsigned long SetRootPixmap(_XDisplay* d, bool xrootpmap, bool esetroot);
// The wallpaper as a setter (feh, hsetroot, Esetroot) leaves it: made by a
// client of its own that then closes, the pixmap kept by RetainPermanent
// and published in both properties. Returns its id.
unsigned long SetRetainedRootPixmap();
// Whether id names a pixmap (or any drawable) in the server.
bool DrawableExists(_XDisplay* d, unsigned long id);
// Another pixmap published in ESETROOT_PMAP_ID only, as a second setter
// might leave it.
unsigned long PublishOtherEsetroot(_XDisplay* d);
// A solid background colour (0x00BBGGRR) and no published pixmap.
void SetRootColour(_XDisplay* d, std::uint32_t colour);
std::optional<unsigned long> RootPixmapProperty(_XDisplay* d, const char* name);
Geometry GeometryOf(_XDisplay* d, unsigned long window);
std::string ClassOf(_XDisplay* d, unsigned long window);
unsigned long Root(_XDisplay* d);
// A window with WM_CLASS class and WM_NAME caption (none when empty).
unsigned long MakeWindow(_XDisplay* d, unsigned long parent, const char* className,
                         const char* caption, bool mapped);
void DestroyWindow(_XDisplay* d, unsigned long window);
// A full-screen window of _NET_WM_WINDOW_TYPE_DESKTOP filled with colour,
// as a file manager's desktop makes it; with a frame, inside a window of
// no type, as a reparenting window manager puts it. Returns the top-level.
unsigned long MakeDesktopWindow(_XDisplay* d, std::uint32_t colour, bool framed);
// The root's children, bottom to top.
std::vector<unsigned long> TopLevels(_XDisplay* d);
// The root's pixels as the screen shows them.
std::vector<std::uint32_t> RootPixels(_XDisplay* d);
void Sync(_XDisplay* d);

}  // namespace deskloop::linux_tests
