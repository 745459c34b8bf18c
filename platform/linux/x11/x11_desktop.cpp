#include "platform/linux/x11/x11_desktop.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/linux/x11/desktop_windows.h"
#include "platform/linux/guardian.h"
#include "platform/linux/x11/work_area.h"
#include "platform/linux/x11/x11_util.h"
#include "platform/shared/text_buffer.h"

namespace deskloop::linux_platform {

namespace {
bool IsPixmap(Display* d, unsigned long id) { return x11::ShapeOf(d, id).has_value(); }
}  // namespace

bool X11DesktopSettings::GetDeskWallpaper(char* buffer, std::uint32_t length, std::uint32_t) {
  if (!buffer || length == 0) return false;
  std::string text;
  if (const unsigned long id = ShownPixmap()) {
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%lx", id);
    text = hex;
  }
  CopyToBuffer(text, buffer, static_cast<int>(std::min<std::uint32_t>(length, INT_MAX)));
  return true;
}

bool X11DesktopSettings::SetDeskWallpaper(const char* path, std::uint32_t) {
  if (!path) return false;
  Display* d = context_.display;
  const ::Window root = context_.root;
  if (*path == '\0') {
    if (TakenOver()) return true;
    Save();
    if (!TopDesktopWindow(d, root)) Unpublish(d, root);
    ShowColour(colour_ ? *colour_ : saved_->colour);
    Settle();
    return true;
  }
  errno = 0;
  char* end = nullptr;
  const unsigned long id = std::strtoul(path, &end, 0);
  if (errno != 0 || end == path || *end != '\0' || id == 0) return false;
  if (saved_ && (saved_->xroot.id == id || saved_->esetroot.id == id)) {
    if (TakenOver()) return true;
    // The saved wallpaper comes back exactly as it was published, if it
    // still can: either way it is settled.
    const bool back = PutBack(d, root, *saved_);
    Forget();
    return back;
  }
  if (!IsPixmap(d, id)) return false;
  Save();
  Publish(d, root, kXrootPmap, id);
  Publish(d, root, kEsetrootPmap, id);
  if (!x11::SetBackgroundPixmap(d, root, id)) return false;
  XClearWindow(d, root);
  XSync(d, False);
  shown_ = {id, 0};
  Settle();
  return true;
}

void X11DesktopSettings::Save() {
  if (saved_) return;
  RootWallpaper w = ReadPublished(context_.display, context_.root);
  w.colour = CurrentColour();
  saved_ = w;
  shown_ = ShownBy(w);
  if (context_.guardian) context_.guardian->Saved(w);
}

unsigned long X11DesktopSettings::ShownPixmap() {
  const RootWallpaper now = ReadPublished(context_.display, context_.root);
  // While this program's blank shows, ESETROOT_PMAP_ID is only kept for the
  // setters' sake (root_wallpaper.h): the root shows no pixmap.
  if (saved_ && shown_.pixmap == 0 && now.xroot.id == 0) return 0;
  return now.Shown();
}

bool X11DesktopSettings::TakenOver() {
  if (!saved_ || shown_.pixmap != 0) return false;
  // Without a reading no compositor redirected, the program cannot tell,
  // and the saved wallpaper goes back: one put back over a colour the user
  // set costs them a command, a lost one costs them their wallpaper.
  if (!blankReading_ || !BackgroundChanged(context_.display, context_.root, *blankReading_))
    return false;
  // The user gave the root another background meanwhile: that is theirs,
  // and neither the saved wallpaper nor the saved colour goes over it.
  FreeReplaced(context_.display, context_.root, *saved_);
  Forget();
  leaveColour_ = true;
  return true;
}

void X11DesktopSettings::Settle() {
  if (!saved_) return;
  const RootWallpaper now = ReadPublished(context_.display, context_.root);
  if (now.xroot.id == saved_->xroot.id && now.esetroot.id == saved_->esetroot.id &&
      shown_ == ShownBy(*saved_))
    Forget();
}

void X11DesktopSettings::Forget() {
  saved_.reset();
  blankReading_.reset();
  if (context_.guardian) context_.guardian->PutBack();
}

bool X11DesktopSettings::GetWorkArea(Rect* area) {
  if (!area) return false;
  *area = PrimaryWorkArea(context_.display, context_.root);
  return true;
}

std::uint32_t X11DesktopSettings::GetSysColor(int index) {
  if (index != kColorBackground) return 0;
  return CurrentColour();
}

std::uint32_t X11DesktopSettings::CurrentColour() { return colour_ ? *colour_ : ShownColour(); }

bool X11DesktopSettings::SetSysColors(int count, const int* elements,
                                      const std::uint32_t* colors) {
  if (count < 0 || (count > 0 && (!elements || !colors))) return false;
  for (int i = 0; i < count; ++i) {
    if (elements[i] != kColorBackground) continue;
    if (leaveColour_) {
      // The restore after TakenOver: the root's colour is the user's now.
      leaveColour_ = false;
      colour_.reset();
      continue;
    }
    // The colour is what the desktop shows where no wallpaper covers it.
    const bool shows = !ShownPixmap();
    if (shows) Save();
    colour_ = colors[i];
    if (!shows) continue;
    ShowColour(colors[i]);
    Settle();
  }
  return true;
}

void X11DesktopSettings::ShowColour(std::uint32_t colour) {
  linux_platform::ShowColour(context_.display, context_.root, colour);
  shown_ = {0, colour};
  if (!saved_) return;
  blankReading_ = BackgroundColour(context_.display, context_.root);
  if (context_.guardian) context_.guardian->Shows(blankReading_);
}

std::uint32_t X11DesktopSettings::ShownColour() {
  return linux_platform::ShownColour(context_.display, context_.root);
}

}  // namespace deskloop::linux_platform
