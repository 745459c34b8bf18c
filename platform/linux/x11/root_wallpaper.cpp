#include "platform/linux/x11/root_wallpaper.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>

namespace deskloop::linux_platform {

namespace {

SavedPixmap Read(Display* d, ::Window root, const char* name) {
  const auto v = x11::LongProperty(d, root, name, XA_PIXMAP);
  SavedPixmap p;
  if (!v || v->empty() || v->front() == 0) return p;
  p.id = v->front();
  if (const auto shape = x11::ShapeOf(d, p.id)) p.shape = *shape;
  return p;
}

bool StillTheSame(Display* d, const SavedPixmap& p) {
  return p.id != 0 && x11::ShapeOf(d, p.id) == p.shape;
}

struct Reading {
  std::uint32_t colour = 0;
  bool redirected = false;  // the compositor's picture, not the background
};

Reading ReadBackground(Display* d, ::Window root) {
  // A window that paints its parent's background shows it, above
  // everything else for the moment it is mapped.
  XSetWindowAttributes a{};
  a.background_pixmap = ParentRelative;
  a.override_redirect = True;
  const ::Window probe = XCreateWindow(d, root, 0, 0, 1, 1, 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWBackPixmap | CWOverrideRedirect, &a);
  XMapRaised(d, probe);
  XSync(d, False);
  Reading r;
  r.redirected = x11::Redirected(d, probe);
  if (XImage* image = XGetImage(d, probe, 0, 0, 1, 1, AllPlanes, ZPixmap)) {
    r.colour = x11::ColourOf(d, XGetPixel(image, 0, 0));
    XDestroyImage(image);
  }
  XDestroyWindow(d, probe);
  XSync(d, False);
  return r;
}

}  // namespace

RootWallpaper ReadPublished(Display* d, unsigned long root) {
  return {Read(d, root, kXrootPmap), Read(d, root, kEsetrootPmap), 0};
}

void Publish(Display* d, unsigned long root, const char* name, unsigned long id) {
  XChangeProperty(d, root, x11::Intern(d, name), XA_PIXMAP, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&id), 1);
}

void Unpublish(Display* d, unsigned long root) {
  XDeleteProperty(d, root, x11::Intern(d, kXrootPmap));
}

std::optional<std::uint32_t> BackgroundColour(Display* d, unsigned long root) {
  const Reading r = ReadBackground(d, root);
  if (r.redirected) return std::nullopt;
  return r.colour;
}

std::uint32_t ShownColour(Display* d, unsigned long root) { return ReadBackground(d, root).colour; }

bool BackgroundChanged(Display* d, unsigned long root, std::uint32_t blank) {
  // A window that just came or went can cover the probe for one reading; a
  // background the user set stays, and reads the same every time.
  for (int reading = 0; reading < 4; ++reading) {
    if (reading) usleep(50 * 1000);
    const auto now = BackgroundColour(d, root);
    if (!now || *now == blank) return false;
  }
  return true;
}

void ShowColour(Display* d, unsigned long root, std::uint32_t colour) {
  XSetWindowBackground(d, root, x11::PixelOf(d, colour));
  XClearWindow(d, root);
  XSync(d, False);
}

void FreeReplaced(Display* d, unsigned long root, const RootWallpaper& saved) {
  // By the setters' convention one id in both properties is a pixmap kept
  // after its client closed, and the next setter frees it, but only while
  // both properties still name it, which the blank prevented.
  const RootWallpaper now = ReadPublished(d, root);
  const bool setters = saved.xroot.id && saved.xroot.id == saved.esetroot.id;
  const bool replaced = now.xroot.id && now.xroot.id != saved.xroot.id &&
                        now.xroot.id == now.esetroot.id;
  if (!setters || !replaced || !StillTheSame(d, saved.xroot)) return;
  XKillClient(d, saved.xroot.id);
  XSync(d, False);
}

bool PutBack(Display* d, unsigned long root, const RootWallpaper& saved) {
  const RootWallpaper now = ReadPublished(d, root);
  const auto theirs = [](const SavedPixmap& n, const SavedPixmap& s) {
    return n.id != 0 && n.id != s.id;
  };
  if (theirs(now.xroot, saved.xroot) || theirs(now.esetroot, saved.esetroot)) {
    FreeReplaced(d, root, saved);
    return false;
  }

  const struct {
    const char* name;
    const SavedPixmap& now;
    const SavedPixmap& saved;
  } properties[] = {{kXrootPmap, now.xroot, saved.xroot},
                    {kEsetrootPmap, now.esetroot, saved.esetroot}};
  for (const auto& p : properties) {
    const bool same = StillTheSame(d, p.saved);
    if (p.now.id == 0 && same) Publish(d, root, p.name, p.saved.id);
    // Left published through the blank (ESETROOT_PMAP_ID) while its pixmap
    // went and its id may now name another client's: a setter would free
    // that client's resources through it.
    if (p.now.id != 0 && p.now.id == p.saved.id && !same)
      XDeleteProperty(d, root, x11::Intern(d, p.name));
  }

  const SavedPixmap& shown = saved.xroot.id ? saved.xroot : saved.esetroot;
  // The check and the use are apart: the pixmap may still go in between,
  // and then the server's refusal is the answer.
  if (StillTheSame(d, shown) && x11::SetBackgroundPixmap(d, root, shown.id)) {
    XClearWindow(d, root);
    XSync(d, False);
    return true;
  }
  ShowColour(d, root, saved.colour);
  return false;
}

std::string Encode(const RootWallpaper& w) {
  char line[160];
  std::snprintf(line, sizeof line, "%lx %x %x %x %lx %x %x %x %x", w.xroot.id, w.xroot.shape.width,
                w.xroot.shape.height, w.xroot.shape.depth, w.esetroot.id, w.esetroot.shape.width,
                w.esetroot.shape.height, w.esetroot.shape.depth, w.colour);
  return line;
}

std::optional<RootWallpaper> Decode(const std::string& line) {
  RootWallpaper w;
  int used = 0;
  if (std::sscanf(line.c_str(), "%lx %x %x %x %lx %x %x %x %x%n", &w.xroot.id,
                  &w.xroot.shape.width, &w.xroot.shape.height, &w.xroot.shape.depth,
                  &w.esetroot.id, &w.esetroot.shape.width, &w.esetroot.shape.height,
                  &w.esetroot.shape.depth, &w.colour, &used) != 9 ||
      static_cast<std::size_t>(used) != line.size())
    return std::nullopt;
  return w;
}

}  // namespace deskloop::linux_platform
