// Nothing decoded for a picture nobody sees.
#include "platform/linux/mpv/mpv_player.h"

namespace deskloop::linux_platform {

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
  if (!mpv_ || !unseen_ || !hasMedia_ || !openReported_ || videoOff_ || hold_.Held()) return;
  std::int64_t aid = 0;
  const bool sound = mpv_get_property(mpv_, "aid", MPV_FORMAT_INT64, &aid) >= 0 && aid > 0;
  std::int64_t vid = 0;
  const bool video = mpv_get_property(mpv_, "vid", MPV_FORMAT_INT64, &vid) >= 0 && vid > 0;
  if (!video) return;  // nothing is decoded for the picture anyway
  if (sound) {
    // The video output is kept, so that the picture comes back without
    // mpv making its window anew.
    mpv_set_property_string(mpv_, "force-window", "yes");
    mpv_set_property_string(mpv_, "vid", "no");
    videoOff_ = true;
    context_.Tap("mpv video off");
  } else {
    hold_.Hold();
    mpv_set_property_string(mpv_, "pause", "yes");
    context_.Tap("mpv held");
  }
}

void MpvPlayer::ReleaseUnseen() {
  if (!mpv_) return;
  if (videoOff_) {
    videoOff_ = false;
    // The program never picks a track: mpv's own choice, as on loading.
    mpv_set_property_string(mpv_, "vid", "auto");
    mpv_set_property_string(mpv_, "force-window", "no");
    context_.Tap("mpv video on");
  }
  if (hold_.Held()) {
    // The program's own pause stays.
    mpv_set_property_string(mpv_, "pause", hold_.Release() ? "no" : "yes");
    context_.Tap("mpv released");
  }
}

}  // namespace deskloop::linux_platform
