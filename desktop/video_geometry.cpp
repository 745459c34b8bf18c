/*
 * Sizes the player for both modes. On the desktop the picture is scaled to fill the whole work
 * area with its aspect ratio kept, centred and overhanging on one axis. In the window the client
 * height follows the picture's ratio.
 */
#include "desktop/video_geometry.h"

#include "app/checked_arith.h"

namespace deskloop {

namespace {
std::int32_t Trunc32(long double v) { return RangeChecked<std::int32_t>(TruncToInt64(v)); }
}  // namespace

Bounds DesktopVideoBounds(std::int32_t videoWidth, std::int32_t videoHeight,
                          std::int32_t waw, std::int32_t wah) {
  const long double ratio =
      static_cast<long double>(videoHeight) / static_cast<long double>(videoWidth);
  std::int32_t w = waw;
  std::int32_t h = Trunc32(ratio * waw);
  // The width-first fit is too short: e.g. 1920x1080 on 1000x1000 gives h 562, so h becomes 1000,
  // w becomes 1777, and left below is half of -777.
  if (wah > h) {
    h = wah;
    w = Trunc32(h / ratio);
  }
  const std::int32_t left = CheckedDiv(CheckedSub(waw, w), 2);
  const std::int32_t top = CheckedDiv(CheckedSub(wah, h), 2);
  return {left, top, w, h};
}

std::int32_t WindowClientHeight(std::int32_t videoWidth, std::int32_t videoHeight,
                                std::int32_t clientWidth, std::int32_t panel1Height,
                                std::int32_t panel2Height) {
  const long double ratio =
      static_cast<long double>(videoHeight) / static_cast<long double>(videoWidth);
  // The product is truncated before the panels are added, and the sum is checked in 64 bits before
  // it narrows.
  std::int64_t h = TruncToInt64(clientWidth * ratio);
  h = CheckedAdd<std::int64_t>(h, panel1Height);
  h = CheckedAdd<std::int64_t>(h, panel2Height);
  return RangeChecked<std::int32_t>(h);
}

}  // namespace deskloop
