// The desktop settings as the root window's background, over Xlib and xcb.
//
// Implements: the wallpaper as the root pixmap that _XROOTPMAP_ID (else
// ESETROOT_PMAP_ID) publishes, its id as text ("0x..."), empty when none.
// Setting the empty text removes _XROOTPMAP_ID (ESETROOT_PMAP_ID stays for
// the wallpaper setters, root_wallpaper.h) and shows the colour;
// while a desktop window (desktop_windows.h) covers the root, the properties
// are its program's and are left alone, as removing them would change
// nothing that is shown. Setting the id that was removed puts the saved
// wallpaper back (root_wallpaper.h: only while it is still the same pixmap
// and no other client has published another); any other id is published
// in both; the id becomes the root's background. The colour is the root's
// background colour: the one last set is kept; before any is set it is read
// from what the root shows, through a 1x1 window whose background is its
// parent's. The colour shows while no wallpaper is published. The work area
// is the primary monitor's within _NET_WORKAREA (work_area.h). Each wallpaper
// saved and put back is told to the guardian (guardian.h). A root whose
// background no longer reads as the blank left it when the saved wallpaper
// would go back (the user ran xsetroot meanwhile) is left as the user made
// it, and so is its colour; so is one where another client published a
// wallpaper of its own (root_wallpaper.h). Under a compositor the background
// cannot be read, and the saved wallpaper goes back. Nothing is
// written to any desktop environment's settings, and no other client's
// resources are freed but a setter's wallpaper that another setter replaced
// during the blank (root_wallpaper.h). Lacks: other system colours than
// COLOR_BACKGROUND (read 0, set ignored); under a compositor, the colour
// before any is set (what the compositor shows at the corner is read).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/desktop_settings.h"
#include "platform/linux/linux_context.h"
#include "platform/linux/x11/root_wallpaper.h"

namespace deskloop::linux_platform {

class X11DesktopSettings final : public IDesktopSettings {
 public:
  explicit X11DesktopSettings(LinuxContext& context) : context_(context) {}

  bool GetDeskWallpaper(char* buffer, std::uint32_t length, std::uint32_t winIni) override;
  bool SetDeskWallpaper(const char* path, std::uint32_t winIni) override;
  bool GetWorkArea(Rect* area) override;
  std::uint32_t GetSysColor(int index) override;
  bool SetSysColors(int count, const int* elements, const std::uint32_t* colors) override;

 private:
  // What the root shows: a pixmap, else the colour.
  struct Shown {
    unsigned long pixmap = 0;
    std::uint32_t colour = 0;
    bool operator==(const Shown&) const = default;
  };
  static Shown ShownBy(const RootWallpaper& w) { return {w.Shown(), w.Shown() ? 0 : w.colour}; }
  std::uint32_t CurrentColour();
  // The pixmap the root shows now; none while this program's blank shows.
  unsigned long ShownPixmap();
  // Before putting the saved wallpaper back: true when the root's
  // background has been seen to change from the colour this program gave
  // it, and so is left as it is; false when that cannot be told.
  bool TakenOver();
  std::uint32_t ShownColour();
  void ShowColour(std::uint32_t colour);
  // Before a change: saves what the root has, unless a saved wallpaper is
  // not back yet.
  void Save();
  // After a change: the saved wallpaper is back when the root has it again.
  void Settle();
  void Forget();

  LinuxContext& context_;
  std::optional<std::uint32_t> colour_;  // the colour last set
  std::optional<RootWallpaper> saved_;   // what the root had before this program changed it
  Shown shown_;                          // while saved_: what the root shows now
  bool leaveColour_ = false;             // after TakenOver: the next colour set is not shown
  // BackgroundColour just after the colour was shown; none under a compositor
  std::optional<std::uint32_t> blankReading_;
};

}  // namespace deskloop::linux_platform
