// The arithmetic of the wallpaper mode: the rectangle that covers the work
// area with the picture's aspect ratio kept, and the window height that
// follows the aspect ratio. Extended (80-bit) floating point throughout.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace deskloop {

// Left, top, width and height on the desktop for a picture of
// videoWidth x videoHeight (both > 0) on a work area of waw x wah.
Bounds DesktopVideoBounds(std::int32_t videoWidth, std::int32_t videoHeight,
                          std::int32_t waw, std::int32_t wah);

// Trunc(clientWidth * videoHeight / videoWidth) + panel1 + panel2.
std::int32_t WindowClientHeight(std::int32_t videoWidth, std::int32_t videoHeight,
                                std::int32_t clientWidth, std::int32_t panel1Height,
                                std::int32_t panel2Height);

}  // namespace deskloop
