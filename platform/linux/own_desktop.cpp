/*
 * Keeps the wallpaper path and the background colour in memory behind IDesktopSettings, and passes
 * each colour set to the backdrop callback.
 */
#include "platform/linux/own_desktop.h"

#include <algorithm>
#include <climits>

#include "platform/shared/text_buffer.h"

namespace deskloop::linux_platform {

bool OwnDesktopSettings::GetDeskWallpaper(char* buffer, std::uint32_t length, std::uint32_t) {
  if (!buffer || length == 0) return false;
  // The clamp fits the unsigned length into CopyToBuffer's int.
  CopyToBuffer(wallpaper_, buffer, static_cast<int>(std::min<std::uint32_t>(length, INT_MAX)));
  return true;
}

bool OwnDesktopSettings::SetDeskWallpaper(const char* path, std::uint32_t) {
  if (!path) return false;
  wallpaper_ = path;
  return true;
}

std::uint32_t OwnDesktopSettings::GetSysColor(int index) {
  // Every other index reads as 0.
  return index == kColorBackground ? colour_ : 0;
}

bool OwnDesktopSettings::SetSysColors(int count, const int* elements,
                                      const std::uint32_t* colors) {
  if (count < 0 || (count > 0 && (!elements || !colors))) return false;
  for (int i = 0; i < count; ++i) {
    if (elements[i] != kColorBackground) continue;
    // The top byte is dropped; each matching entry calls backdrop_, so with duplicates the last
    // one wins.
    colour_ = colors[i] & 0xFFFFFF;
    if (backdrop_) backdrop_(colour_);
  }
  return true;
}

}  // namespace deskloop::linux_platform
