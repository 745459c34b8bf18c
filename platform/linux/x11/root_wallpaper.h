// The root window's wallpaper as a program found it, and putting it back:
// the pixmaps published in _XROOTPMAP_ID and ESETROOT_PMAP_ID with their
// size and depth, and the colour shown where no pixmap is. Shared by the
// desktop settings and by the guardian that puts the wallpaper back when
// the program dies before it could.
//
// Implements: reading, publishing, removing, and putting back with the
// checks below. Lacks: telling the saved pixmap from another of the same
// size and depth that has taken its id.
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
void Unpublish(_XDisplay* d, unsigned long root);
void ShowColour(_XDisplay* d, unsigned long root, std::uint32_t colour);

// Puts saved back. A property that was taken away is published again only
// while its id still names the same pixmap (same size and depth) and no
// other client has published another meanwhile: if one has, theirs stays,
// with the background they gave the root. Without the saved pixmap, the
// saved colour shows. True when the saved pixmap is shown again.
bool PutBack(_XDisplay* d, unsigned long root, const RootWallpaper& saved);

// One line of text for the guardian, and back.
std::string Encode(const RootWallpaper& w);
std::optional<RootWallpaper> Decode(const std::string& line);

}  // namespace deskloop::linux_platform
