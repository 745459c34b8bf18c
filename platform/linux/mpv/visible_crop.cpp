#include "platform/linux/mpv/visible_crop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace deskloop::linux_platform {

namespace {

using I64 = std::int64_t;

// The part of an overhang of over screen pixels that mpv may cut: the
// largest length, not more than over, at which an even source pixel starts
// less than one screen pixel further out. A picture of len screen pixels
// shows stored source pixels; mpv moves a cut of subsampled chroma back to
// an even source pixel.
I64 CuttableOverhang(I64 over, I64 len, I64 stored) {
  const I64 whole = over * stored / len / 2 * 2;  // source pixels wholly beyond
  return (whole * len + stored - 1) / stored;
}

// mpv truncates the products it makes of these values: a quarter pixel away
// from zero keeps them on the intended whole pixel.
double Nudged(I64 pixels) { return static_cast<double>(pixels) + std::copysign(0.25, pixels); }

struct Axis {
  I64 start = 0, end = 0;  // the window
  double scale = 1, pan = 0;
};

// One axis: the rectangle r0..r1 seen from s0 to s1, the picture
// p0..p0+len within it, shown as stored source pixels and displayed pixels.
Axis CutAxis(I64 r0, I64 r1, I64 s0, I64 s1, I64 p0, I64 len, I64 stored, I64 shown) {
  const I64 v0 = std::max<I64>(r0, s0), v1 = std::min<I64>(r1, s1);
  Axis a;
  a.start = v0 > p0 ? p0 + CuttableOverhang(v0 - p0, len, stored) : v0;
  a.end = p0 + len > v1 ? p0 + len - CuttableOverhang(p0 + len - v1, len, stored) : v1;
  a.scale = Nudged(len) / static_cast<double>(shown);
  a.pan = p0 == a.start ? 0 : Nudged(p0 - a.start) / static_cast<double>(len);
  return a;
}

}  // namespace

VisibleCrop CropToVisible(const Rect& rect, const Rect& visible, const PictureSize& picture,
                          bool stretch) {
  VisibleCrop c;
  c.window = rect;
  const I64 rw = I64{rect.right} - rect.left, rh = I64{rect.bottom} - rect.top;
  const bool inside = rect.left >= visible.left && rect.top >= visible.top &&
                      rect.right <= visible.right && rect.bottom <= visible.bottom;
  const bool seen = rect.left < visible.right && rect.top < visible.bottom &&
                    rect.right > visible.left && rect.bottom > visible.top;
  if (inside || !seen || rw <= 0 || rh <= 0 || picture.width <= 0 || picture.height <= 0 ||
      picture.displayWidth <= 0 || picture.displayHeight <= 0)
    return c;

  // Where the picture lies in the rectangle: all of it, or fitted and
  // centred as mpv fits it.
  I64 pw = rw, ph = rh;
  if (!stretch) {
    ph = rw * picture.displayHeight / picture.displayWidth;
    if (ph > rh) {
      ph = rh;
      pw = rh * picture.displayWidth / picture.displayHeight;
    }
  }
  const I64 px = rect.left + (rw - pw) / 2, py = rect.top + (rh - ph) / 2;
  if (pw <= 0 || ph <= 0) return c;

  const Axis x = CutAxis(rect.left, rect.right, visible.left, visible.right, px, pw, picture.width,
                         picture.displayWidth);
  const Axis y = CutAxis(rect.top, rect.bottom, visible.top, visible.bottom, py, ph,
                         picture.height, picture.displayHeight);
  c.window = {static_cast<std::int32_t>(x.start), static_cast<std::int32_t>(y.start),
              static_cast<std::int32_t>(x.end), static_cast<std::int32_t>(y.end)};
  c.cropped = true;
  c.scaleX = x.scale;
  c.scaleY = y.scale;
  c.panX = x.pan;
  c.panY = y.pan;
  return c;
}

}  // namespace deskloop::linux_platform
