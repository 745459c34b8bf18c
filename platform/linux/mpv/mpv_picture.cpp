// The picture's size as mpv shows it, and the part of it mpv draws into the
// player's window.
#include <utility>

#include "platform/linux/mpv/mpv_player.h"

namespace deskloop::linux_platform {

PictureSize MpvPlayer::ReadPicture() {
  std::int64_t w = 0, h = 0, dw = 0, dh = 0, rotate = 0;
  const auto get = [this](const char* name, std::int64_t& v) {
    return mpv_get_property(mpv_, name, MPV_FORMAT_INT64, &v) >= 0;
  };
  if (!get("video-params/w", w) || !get("video-params/h", h) || !get("video-params/dw", dw) ||
      !get("video-params/dh", dh) || w <= 0 || h <= 0 || dw <= 0 || dh <= 0)
    return {};
  get("video-params/rotate", rotate);
  // dw and dh take the pixel aspect in, but not the rotation (a phone's
  // upright video is stored on its side).
  if (rotate % 180 == 90) {
    std::swap(w, h);
    std::swap(dw, dh);
  }
  return {static_cast<int>(w), static_cast<int>(h), static_cast<int>(dw), static_cast<int>(dh)};
}

void MpvPlayer::ApplyCrop(const VisibleCrop& crop) {
  if (!mpv_) return;
  if (crop.cropped == applied_.cropped && crop.scaleX == applied_.scaleX &&
      crop.scaleY == applied_.scaleY && crop.panX == applied_.panX && crop.panY == applied_.panY)
    return;
  applied_ = crop;
  const auto set = [this](const char* name, double v) {
    mpv_set_property(mpv_, name, MPV_FORMAT_DOUBLE, &v);
  };
  // Drawn small while unseen, the aspect stays kept until seen again.
  mpv_set_property_string(mpv_, "keepaspect", KeepsAspect() || drawnSmall_ ? "yes" : "no");
  mpv_set_property_string(mpv_, "video-unscaled", crop.cropped ? "yes" : "no");
  set("video-align-x", crop.cropped ? -1 : 0);
  set("video-align-y", crop.cropped ? -1 : 0);
  set("video-scale-x", crop.scaleX);
  set("video-scale-y", crop.scaleY);
  set("video-pan-x", crop.panX);
  set("video-pan-y", crop.panY);
}

// Cropped, mpv draws the picture at the size it is told from the window's
// top left corner, which only its keep-aspect, unscaled mode does.
bool MpvPlayer::KeepsAspect() const { return applied_.cropped || !settings_.stretchToFit; }

}  // namespace deskloop::linux_platform
