// The desktop settings as the root window's background, over Xlib.
//
// Implements: the wallpaper as the root pixmap that _XROOTPMAP_ID (else
// ESETROOT_PMAP_ID) publishes, its id as text ("0x..."), empty when none;
// setting the empty text removes both properties and shows the colour,
// setting the id that was removed puts both properties back as they were,
// any other id is published in both; the id becomes the root's background. The colour is the root's background
// colour: the one last set is kept; before any is set it is read from what
// the root shows, through a 1x1 window whose background is its parent's.
// The colour shows while no wallpaper is published. The work area is
// _NET_WORKAREA of _NET_CURRENT_DESKTOP, else the screen. Nothing is
// written to any desktop environment's settings, and no other client's
// resources are freed. Lacks: other system colours than COLOR_BACKGROUND
// (read 0, set ignored).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/desktop_settings.h"
#include "platform/linux/linux_context.h"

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
  struct Published {
    std::optional<unsigned long> xroot;
    std::optional<unsigned long> esetroot;
  };
  Published Current();
  std::uint32_t ShownColour();
  void ShowColour(std::uint32_t colour);

  LinuxContext& context_;
  std::optional<std::uint32_t> colour_;  // the colour last set
  Published removed_;                    // what the empty wallpaper took away
};

}  // namespace deskloop::linux_platform
