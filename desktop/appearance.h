// The desktop's wallpaper and background colour, read and set without
// writing the user's profile or broadcasting the change.
#pragma once

#include <cstdint>
#include <string>

namespace deskloop {

class IDesktopSettings;

std::string GetWallpaper(IDesktopSettings& desktop);
void SetWallpaper(IDesktopSettings& desktop, const std::string& Path);
// The system's unsigned colour as the signed colour value; a colour with
// its top bit set raises a range error.
std::int32_t GetDesktopColor(IDesktopSettings& desktop);
void SetDesktopColor(IDesktopSettings& desktop, std::int32_t Color);

}  // namespace deskloop
