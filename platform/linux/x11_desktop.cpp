/*
 * Reads and sets the desktop's wallpaper, colour and work area on the root window. The wallpaper
 * is the pixmap id published in _XROOTPMAP_ID or ESETROOT_PMAP_ID. Clearing it records both
 * properties in removed_ and deletes them, so the colour shows; setting again an id recorded there
 * republishes exactly what was removed. The colour last set is kept in colour_, and until one is
 * set it is read off the screen through a 1x1 probe window.
 */
#include "platform/linux/x11_desktop.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/linux/x11_util.h"
#include "platform/shared/text_buffer.h"

namespace deskloop::linux_platform {

namespace {
constexpr const char* kXrootPmap = "_XROOTPMAP_ID";
constexpr const char* kEsetrootPmap = "ESETROOT_PMAP_ID";

std::optional<unsigned long> First(const std::optional<std::vector<unsigned long>>& v) {
  // An absent, empty or zero property counts as no wallpaper.
  if (!v || v->empty() || v->front() == 0) return std::nullopt;
  return v->front();
}

bool IsPixmap(Display* d, unsigned long id) {
  ::Window root = 0;
  int x = 0, y = 0;
  unsigned int w = 0, h = 0, border = 0, depth = 0;
  return XGetGeometry(d, id, &root, &x, &y, &w, &h, &border, &depth) != 0;
}

void Publish(Display* d, ::Window root, const char* name, unsigned long id) {
  // One 32-bit item: Xlib takes format-32 data as an array of long, so the unsigned long is passed
  // as it is.
  XChangeProperty(d, root, x11::Intern(d, name), XA_PIXMAP, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&id), 1);
}
}  // namespace

X11DesktopSettings::Published X11DesktopSettings::Current() {
  Display* d = context_.display;
  return {First(x11::LongProperty(d, context_.root, kXrootPmap, XA_PIXMAP)),
          First(x11::LongProperty(d, context_.root, kEsetrootPmap, XA_PIXMAP))};
}

bool X11DesktopSettings::GetDeskWallpaper(char* buffer, std::uint32_t length, std::uint32_t) {
  if (!buffer || length == 0) return false;
  const Published p = Current();
  std::string text;
  // _XROOTPMAP_ID wins when both are set, and the id is written as hex: 0x1a00005 becomes
  // "0x1a00005".
  if (const auto id = p.xroot ? p.xroot : p.esetroot) {
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%lx", *id);
    text = hex;
  }
  // The length is clamped to INT_MAX for CopyToBuffer's int. An empty text is still copied and
  // reported as success.
  CopyToBuffer(text, buffer, static_cast<int>(std::min<std::uint32_t>(length, INT_MAX)));
  return true;
}

bool X11DesktopSettings::SetDeskWallpaper(const char* path, std::uint32_t) {
  if (!path) return false;
  Display* d = context_.display;
  const ::Window root = context_.root;
  if (*path == '\0') {
    // Recorded before deletion, so that a later call with either id can restore both properties
    // exactly.
    removed_ = Current();
    XDeleteProperty(d, root, x11::Intern(d, kXrootPmap));
    XDeleteProperty(d, root, x11::Intern(d, kEsetrootPmap));
    ShowColour(colour_ ? *colour_ : ShownColour());
    return true;
  }
  errno = 0;
  char* end = nullptr;
  // Base 0 accepts decimal, 0x hex and octal with a leading 0, so the text GetDeskWallpaper gives
  // is read back.
  const unsigned long id = std::strtoul(path, &end, 0);
  // Rejects overflow, text with no digits or with trailing characters, id 0, and ids that the
  // server does not know as a drawable.
  if (errno != 0 || end == path || *end != '\0' || id == 0 || !IsPixmap(d, id)) return false;
  // The wallpaper that the empty text took away comes back exactly as it
  // was published; any other is published in both properties.
  if (removed_.xroot == id || removed_.esetroot == id) {
    // For example, with 0x100 removed from _XROOTPMAP_ID and 0x200 from ESETROOT_PMAP_ID, setting
    // either id republishes 0x100 and 0x200, each in its own property.
    if (removed_.xroot) Publish(d, root, kXrootPmap, *removed_.xroot);
    if (removed_.esetroot) Publish(d, root, kEsetrootPmap, *removed_.esetroot);
  } else {
    Publish(d, root, kXrootPmap, id);
    Publish(d, root, kEsetrootPmap, id);
  }
  XSetWindowBackgroundPixmap(d, root, id);
  // XClearWindow repaints the root with its new background, and XSync makes that happen before the
  // call returns.
  XClearWindow(d, root);
  XSync(d, False);
  return true;
}

bool X11DesktopSettings::GetWorkArea(Rect* area) {
  if (!area) return false;
  Display* d = context_.display;
  unsigned long desktop = 0;
  // Without _NET_CURRENT_DESKTOP, desktop 0 is used.
  if (const auto c = x11::LongProperty(d, context_.root, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
      c && !c->empty())
    desktop = c->front();
  const auto wa = x11::LongProperty(d, context_.root, "_NET_WORKAREA", XA_CARDINAL);
  // _NET_WORKAREA holds x, y, width and height for each desktop: desktop 2 needs at least 12 items
  // and reads items 8 to 11.
  if (wa && wa->size() >= 4 * (desktop + 1)) {
    const auto at = [&](std::size_t i) {
      // Cast through long to int32, so the values read as signed.
      return static_cast<std::int32_t>(static_cast<long>((*wa)[4 * desktop + i]));
    };
    *area = {at(0), at(1), at(0) + at(2), at(1) + at(3)};
    return true;
  }
  // Without a usable _NET_WORKAREA, the whole default screen is the work area.
  const int screen = DefaultScreen(d);
  *area = {0, 0, DisplayWidth(d, screen), DisplayHeight(d, screen)};
  return true;
}

std::uint32_t X11DesktopSettings::GetSysColor(int index) {
  // Only the background colour is known; every other index reads 0.
  if (index != kColorBackground) return 0;
  return colour_ ? *colour_ : ShownColour();
}

bool X11DesktopSettings::SetSysColors(int count, const int* elements,
                                      const std::uint32_t* colors) {
  // A count of 0 succeeds and does nothing; null arrays are refused only when there is something
  // to read.
  if (count < 0 || (count > 0 && (!elements || !colors))) return false;
  for (int i = 0; i < count; ++i) {
    if (elements[i] != kColorBackground) continue;
    // Applied once per element, so a list that names the background twice keeps the last colour.
    colour_ = colors[i];
    const Published p = Current();
    // The colour is what the desktop shows where no wallpaper covers it.
    if (!p.xroot && !p.esetroot) ShowColour(colors[i]);
  }
  return true;
}

void X11DesktopSettings::ShowColour(std::uint32_t colour) {
  Display* d = context_.display;
  // PixelOf maps 0x00BBGGRR to a pixel of the default colour map; setting a background pixel
  // replaces any background pixmap.
  XSetWindowBackground(d, context_.root, x11::PixelOf(d, colour));
  XClearWindow(d, context_.root);
  XSync(d, False);
}

std::uint32_t X11DesktopSettings::ShownColour() {
  // X cannot tell a window's background: a window that paints its parent's
  // background shows it, above everything else for the moment it is mapped.
  Display* d = context_.display;
  XSetWindowAttributes a{};
  a.background_pixmap = ParentRelative;
  // override_redirect keeps the window manager from moving or decorating the probe, so it stays at
  // the root's top-left corner.
  a.override_redirect = True;
  const ::Window probe =
      XCreateWindow(d, context_.root, 0, 0, 1, 1, 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWBackPixmap | CWOverrideRedirect, &a);
  // Raised and synced, so that the server has mapped and painted the probe before its pixel is
  // read.
  XMapRaised(d, probe);
  XSync(d, False);
  std::uint32_t colour = 0;
  // Reads the single pixel at 0,0; when the read fails, the colour stays 0 (black).
  if (XImage* image = XGetImage(d, probe, 0, 0, 1, 1, AllPlanes, ZPixmap)) {
    colour = x11::ColourOf(d, XGetPixel(image, 0, 0));
    XDestroyImage(image);
  }
  // Destroyed and synced, so the probe is gone before the call returns.
  XDestroyWindow(d, probe);
  XSync(d, False);
  return colour;
}

}  // namespace deskloop::linux_platform
