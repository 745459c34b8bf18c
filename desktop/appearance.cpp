/*
 * Reads and sets the desktop's wallpaper and background colour through IDesktopSettings, and lets
 * the main form blank the desktop and later put it back. BlankDesktop stores the current values in
 * FSavedWallpaper and FSavedDesktopColor, then clears the wallpaper and paints BackdropColor.
 * RestoreDesktop writes the stored values back. FDesktopChanged pairs the two, so a repeated call
 * of either does nothing.
 */
#include "desktop/appearance.h"

#include <cstring>
#include <vector>

#include "app/checked_arith.h"
#include "app/form1.h"
#include "app/form_resource.h"
#include "platform/desktop_settings.h"

namespace deskloop {

namespace {
constexpr std::uint32_t kWallpaperLength = 260;      // MAX_PATH
constexpr std::size_t kWallpaperBufferSize = 261;
constexpr std::uint32_t kNoUpdate = 0;  // neither saved to the profile nor broadcast
}  // namespace

std::string GetWallpaper(IDesktopSettings& desktop) {
  std::vector<char> buffer(kWallpaperBufferSize, '\0');
  // The result is ignored; a call that writes nothing leaves the zero-filled buffer, which reads
  // as an empty path.
  desktop.GetDeskWallpaper(buffer.data(), kWallpaperLength, kNoUpdate);
  // The last byte stays zero whatever the call wrote.
  return std::string(buffer.data(), strnlen(buffer.data(), kWallpaperBufferSize - 1));
}

void SetWallpaper(IDesktopSettings& desktop, const std::string& Path) {
  desktop.SetDeskWallpaper(Path.c_str(), kNoUpdate);
}

std::int32_t GetDesktopColor(IDesktopSettings& desktop) {
  return RangeChecked<std::int32_t>(desktop.GetSysColor(kColorBackground));
}

void SetDesktopColor(IDesktopSettings& desktop, std::int32_t Color) {
  const int element = kColorBackground;
  // The value is range-checked before it goes into the unsigned colour array.
  const std::uint32_t colour = RangeChecked<std::uint32_t>(Color);
  desktop.SetSysColors(1, &element, &colour);
}

void TForm1::BlankDesktop() {
  if (FDesktopChanged) return;  // the values saved first stay
  IDesktopSettings& desktop = platform().desktop;
  // Both values are read before anything changes, so an error raised while reading leaves the
  // desktop as it was and FDesktopChanged false.
  FSavedWallpaper = GetWallpaper(desktop);
  FSavedDesktopColor = GetDesktopColor(desktop);
  SetWallpaper(desktop, "");
  SetDesktopColor(desktop, static_cast<std::int32_t>(BackdropColor));
  FDesktopChanged = true;
}

void TForm1::RestoreDesktop() {
  if (!FDesktopChanged) return;
  IDesktopSettings& desktop = platform().desktop;
  SetWallpaper(desktop, FSavedWallpaper);
  SetDesktopColor(desktop, FSavedDesktopColor);
  // Cleared so that a later BlankDesktop saves whatever values are current then.
  FDesktopChanged = false;
}

void TForm1::FormDestroy() { RestoreDesktop(); }

}  // namespace deskloop
