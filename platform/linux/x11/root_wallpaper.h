// The root window's wallpaper as a program found it, and putting it back:
// the pixmaps published in _XROOTPMAP_ID and ESETROOT_PMAP_ID with their
// size and depth, and the colour shown where no pixmap is. Shared by the
// desktop settings and by the guardian that puts the wallpaper back when
// the program dies before it could.
//
// Implements: reading, publishing, removing, and putting back with the
// checks below. Lacks: telling the saved pixmap from another of the same
// size and depth that has taken its id; telling, under a compositor, a
// colour another client gave the root (see BackgroundColour).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/linux/x11/x11_util.h"

struct _XDisplay;

namespace deskloop::linux_platform {

struct SavedPixmap {
  unsigned long id = 0;  // 0: the property was not set
  x11::PixmapShape shape;
  bool operator==(const SavedPixmap&) const = default;
};

struct RootWallpaper {
  SavedPixmap xroot, esetroot;
  std::uint32_t colour = 0;  // 0x00BBGGRR
  // The pixmap the root shows: the one _XROOTPMAP_ID names, else the other.
  unsigned long Shown() const { return xroot.id ? xroot.id : esetroot.id; }
  bool operator==(const RootWallpaper&) const = default;
};

inline constexpr const char* kXrootPmap = "_XROOTPMAP_ID";
inline constexpr const char* kEsetrootPmap = "ESETROOT_PMAP_ID";

// The published pixmaps with their shapes; the colour is left 0.
RootWallpaper ReadPublished(_XDisplay* d, unsigned long root);
void Publish(_XDisplay* d, unsigned long root, const char* name, unsigned long id);
// Removes _XROOTPMAP_ID, which clients read for the picture. ESETROOT_PMAP_ID
// stays: through it a wallpaper setter run meanwhile frees the pixmap it
// replaces, which would otherwise stay in the server for the session.
void Unpublish(_XDisplay* d, unsigned long root);
void ShowColour(_XDisplay* d, unsigned long root, std::uint32_t colour);
// What X lets a client tell of the root's background. It cannot be read
// back; a 1x1 window whose background is its parent's paints it, and that
// window reads it, but only while no compositor redirects the window: then
// it reads what the compositor has drawn there (a window's frame, the
// video, its own grey), whatever the background is. Composite tells which
// (x11::Redirected). A wallpaper setter is told otherwise, by the pixmap it
// publishes (a new id in the properties); xsetroot -solid publishes
// nothing, so without a compositor only the background's reading tells it,
// and under one nothing does, nor does the compositor show it (picom and
// xfwm4 draw the published pixmap, else their own colour).
//
// The root's background colour at its top left corner, or nothing while a
// compositor redirects the reading.
std::optional<std::uint32_t> BackgroundColour(_XDisplay* d, unsigned long root);
// The colour the root shows there: BackgroundColour, else what the
// compositor draws there, the best guess a compositor leaves.
std::uint32_t ShownColour(_XDisplay* d, unsigned long root);
// Whether another client (xsetroot -solid) has given the root a background
// of its own since BackgroundColour read blank, just after this program
// gave it a colour. Readings are compared, not colours: a visual with fewer
// bits reads a colour otherwise. Only a difference that lasts over a few
// readings counts, and only readings no compositor redirected: false
// whenever it cannot be told, so that the saved wallpaper goes back.
bool BackgroundChanged(_XDisplay* d, unsigned long root, std::uint32_t blank);

// Puts saved back. A property that was taken away is published again only
// while its id still names the same pixmap (same size and depth) and no
// other client has published another meanwhile: if one has, theirs stays,
// with the background they gave the root (and FreeReplaced). Without the
// saved pixmap, the
// saved colour shows. True when the saved pixmap is shown again.
bool PutBack(_XDisplay* d, unsigned long root, const RootWallpaper& saved);

// After a setter (feh, hsetroot) has published a wallpaper of its own in
// both properties over a saved one that a setter left in both: frees the
// saved one, as the new setter would have done had the blank not taken
// _XROOTPMAP_ID away. Otherwise it would stay in the server for the session.
void FreeReplaced(_XDisplay* d, unsigned long root, const RootWallpaper& saved);

// One line of text for the guardian, and back.
std::string Encode(const RootWallpaper& w);
std::optional<RootWallpaper> Decode(const std::string& line);

}  // namespace deskloop::linux_platform
