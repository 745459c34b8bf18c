// As little drawn for a picture nobody sees as its sound allows.
//
// A silent clip is paused. A clip with sound goes on as it is: mpv 0.35
// changes its decoding at run time only by switching the video track or
// remaking the decoder, and either re-syncs the sound to the returning video
// (a cut of 0.2 to 2 s on every uncover) or seeks. So the decoder goes on with
// every frame, and only the drawing shrinks to a few pixels: the uncover then
// shows the frame of this moment and moves on at once.
#include "platform/linux/mpv/mpv_player.h"

namespace deskloop::linux_platform {

namespace {
// log2 of the scale while unseen: a 1920x1080 picture drawn in under a pixel.
constexpr const char* kUnseenZoom = "-12";
}  // namespace

void MpvPlayer::SetUnseen(bool unseen) {
  if (unseen == unseen_) return;
  unseen_ = unseen;
  context_.Tap(unseen ? "mpv unseen" : "mpv seen");
  if (unseen)
    ApplyUnseen();
  else
    ReleaseUnseen();
}

void MpvPlayer::ApplyUnseen() {
  // Before the item has opened its picture's size is still to be read.
  if (!mpv_ || !unseen_ || !hasMedia_ || !openReported_ || drawnSmall_ || hold_.Held()) return;
  std::int64_t aid = 0;
  const bool sound = mpv_get_property(mpv_, "aid", MPV_FORMAT_INT64, &aid) >= 0 && aid > 0;
  std::int64_t vid = 0;
  const bool video = mpv_get_property(mpv_, "vid", MPV_FORMAT_INT64, &vid) >= 0 && vid > 0;
  if (!video) return;  // nothing is decoded for the picture anyway
  if (sound) {
    // mpv zooms only a picture that keeps its aspect.
    mpv_set_property_string(mpv_, "keepaspect", "yes");
    mpv_set_property_string(mpv_, "video-zoom", kUnseenZoom);
    drawnSmall_ = true;
    context_.Tap("mpv drawn small");
  } else {
    hold_.Hold();
    mpv_set_property_string(mpv_, "pause", "yes");
    context_.Tap("mpv held");
  }
}

void MpvPlayer::ReleaseUnseen() {
  if (!mpv_) return;
  if (drawnSmall_) {
    drawnSmall_ = false;
    mpv_set_property_string(mpv_, "video-zoom", "0");
    mpv_set_property_string(mpv_, "keepaspect", KeepsAspect() ? "yes" : "no");
    context_.Tap("mpv drawn");
  }
  if (hold_.Held()) {
    // The program's own pause stays.
    mpv_set_property_string(mpv_, "pause", hold_.Release() ? "no" : "yes");
    context_.Tap("mpv released");
  }
}

}  // namespace deskloop::linux_platform
