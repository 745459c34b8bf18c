// mpv's events mapped onto the control's open and play states.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/linux/mpv/mpv_player.h"

namespace deskloop::linux_platform {

namespace {
constexpr std::int32_t kMediaOpen = 13;
constexpr std::int32_t kStopped = 1;
constexpr std::int32_t kPaused = 2;
constexpr std::int32_t kPlaying = 3;
constexpr std::int32_t kMediaEnded = 8;
constexpr std::int32_t kReady = 10;

bool Flag(const mpv_event_property& p) {
  return p.format == MPV_FORMAT_FLAG && p.data && *static_cast<int*>(p.data) != 0;
}
}  // namespace

void MpvPlayer::Drain() {
  if (!mpv_) return;
  // Cleared first: an event arriving meanwhile posts a new wake-up.
  wakeupPosted_.store(false);
  for (;;) {
    const mpv_event* e = mpv_wait_event(mpv_, 0);
    if (e->event_id == MPV_EVENT_NONE) break;
    Translate(*e);
  }
  if (stateDirty_) {
    stateDirty_ = false;
    if (Current() && loaded_) UpdatePlayState();
  }
  Deliver();
}

void MpvPlayer::Translate(const mpv_event& event) {
  switch (event.event_id) {
    case MPV_EVENT_START_FILE:
      startedId_ = static_cast<const mpv_event_start_file*>(event.data)->playlist_entry_id;
      break;
    case MPV_EVENT_FILE_LOADED:
      if (!Current()) break;
      loaded_ = true;
      TryReportOpen();
      break;
    case MPV_EVENT_VIDEO_RECONFIG:
      if (!Current() || !loaded_) break;
      // Until the next picture's size is known the window keeps the last
      // one's: a hand-over between pictures of one size changes nothing.
      if (const PictureSize p = ReadPicture(); p.displayWidth > 0 && p.displayHeight > 0)
        window_->SetPicture(p, settings_.stretchToFit);
      TryReportOpen();
      break;
    case MPV_EVENT_PLAYBACK_RESTART:
      if (!Current() || !loaded_) break;
      context_.Tap("mpv restart");
      restarted_ = true;
      TryReportOpen();
      // A picture that never configured opens without a size.
      if (!openReported_) {
        openReported_ = true;
        queue_.push_back({Notification::kOpenState, kMediaOpen});
        ApplyUnseen();
      }
      UpdatePlayState();
      break;
    case MPV_EVENT_PROPERTY_CHANGE: {
      const auto& p = *static_cast<const mpv_event_property*>(event.data);
      if (std::strcmp(p.name, "pause") == 0) {
        paused_ = Flag(p);
      } else if (std::strcmp(p.name, "current-vo") == 0) {
        // The output mpv chose, told again only when another is chosen.
        // Observed, not asked for at each reconfiguration: asking waits for
        // mpv's core, which is busy opening the next item then.
        if (p.format == MPV_FORMAT_STRING && *static_cast<char**>(p.data) &&
            tappedVo_ != *static_cast<char**>(p.data)) {
          tappedVo_ = *static_cast<char**>(p.data);
          context_.Tap("mpv vo " + tappedVo_);
        }
        break;
      } else if (std::strcmp(p.name, "eof-reached") == 0) {
        if (!Current() || !loaded_) break;
        eof_ = Flag(p);
        if (eof_) context_.Tap("mpv eof");
        else endReported_ = false;
      }
      if (Current() && loaded_) UpdatePlayState();
      break;
    }
    case MPV_EVENT_END_FILE: {
      const auto& end = *static_cast<const mpv_event_end_file*>(event.data);
      if (!hasMedia_ || end.playlist_entry_id != entryId_) break;
      loading_ = false;
      loaded_ = false;
      // A redirect (a playlist mpv expanded into other entries) is not the
      // item the program opened playing: the item cannot be played.
      if (end.reason == MPV_END_FILE_REASON_ERROR || end.reason == MPV_END_FILE_REASON_REDIRECT ||
          (end.reason == MPV_END_FILE_REASON_EOF && !openReported_)) {
        ReportUnplayable();
      } else if (end.reason == MPV_END_FILE_REASON_EOF && !endReported_) {
        // Without keep-open (a file mpv cannot keep open) the end comes
        // here.
        context_.Tap("mpv eof");
        endReported_ = true;
        PushPlayState(kMediaEnded);
        PushPlayState(kStopped);
      }
      break;
    }
    default:
      break;
  }
}

void MpvPlayer::TryReportOpen() {
  if (openReported_) return;
  std::int64_t vid = 0;
  const bool hasVideo = mpv_get_property(mpv_, "vid", MPV_FORMAT_INT64, &vid) >= 0 && vid > 0;
  const PictureSize picture = ReadPicture();
  const bool sized = picture.displayWidth > 0 && picture.displayHeight > 0;
  // A picture opens once mpv knows its size and has shown its first frame:
  // before that mpv's video output may still be making its window, and a
  // placement made meanwhile can leave that window unpainted.
  if (hasVideo && (!sized || !restarted_)) return;
  pictureWidth_ = sized ? picture.displayWidth : 0;
  pictureHeight_ = sized ? picture.displayHeight : 0;
  if (sized) window_->SetPicture(picture, settings_.stretchToFit);
  openReported_ = true;
  queue_.push_back({Notification::kOpenState, kMediaOpen});
  UpdatePlayState();
  ApplyUnseen();
}

void MpvPlayer::UpdatePlayState() {
  if (!openReported_) return;
  if (eof_) {
    if (endReported_) return;
    endReported_ = true;
    if (PlayedNothing()) return ReportUnplayable();
    PushPlayState(kMediaEnded);
    PushPlayState(kStopped);
    return;
  }
  // Read now: the observed value may lag behind the program's last call.
  int paused = paused_ ? 1 : 0;
  mpv_get_property(mpv_, "pause", MPV_FORMAT_FLAG, &paused);
  // The pause is this platform's, not the program's.
  if (hold_.Held()) paused = hold_.ProgramPaused();
  if (paused) {
    PushPlayState(everPlayed_ ? kPaused : kReady);
  } else if (restarted_) {
    everPlayed_ = true;
    PushPlayState(kPlaying);
  }
}

// At the end: the position never left where playing began (mpv's start,
// the persisted position, for every item), and either no picture ever came
// (an image too large for any decoder, a track with nothing to decode) or
// its frames were dropped (timestamps that never advance). Played again,
// such an item would end at once, over and over at full CPU. A still
// picture, held for its time, did play. Read only at the end: mpv's core is
// not kept waiting while an item plays.
bool MpvPlayer::PlayedNothing() {
  double position = 0;
  if (mpv_get_property(mpv_, "time-pos", MPV_FORMAT_DOUBLE, &position) >= 0 &&
      position > std::max(settings_.currentPosition, 0.0))
    return false;
  if (pictureWidth_ <= 0 || pictureHeight_ <= 0) return true;
  std::int64_t dropped = 0;
  return mpv_get_property(mpv_, "frame-drop-count", MPV_FORMAT_INT64, &dropped) >= 0 &&
         dropped > 0;
}

// Once per attempt: the retry rule decides. Play opens the item afresh, and
// nothing more of this attempt is reported.
void MpvPlayer::ReportUnplayable() {
  loading_ = false;
  loaded_ = false;
  queue_.push_back({Notification::kMediaError, 0});
  queue_.push_back({Notification::kPlayState, kReady});
  lastPushed_ = kReady;
}

void MpvPlayer::PushPlayState(std::int32_t state) {
  if (state == lastPushed_) return;
  lastPushed_ = state;
  queue_.push_back({Notification::kPlayState, state});
}

void MpvPlayer::Deliver() {
  // One at a time from the front: a handler that dispatches messages (and
  // so drains again) continues the same queue, in order.
  while (!queue_.empty()) {
    const Notification n = queue_.front();
    queue_.pop_front();
    switch (n.kind) {
      case Notification::kOpenState:
        context_.Tap("open " + std::to_string(n.state));
        CatchAndShow(app_, [&] { sink_.OnOpenStateChange(n.state); });
        break;
      case Notification::kPlayState:
        playState_ = n.state;
        context_.Tap("state " + std::to_string(n.state));
        CatchAndShow(app_, [&] { sink_.OnPlayStateChange(n.state); });
        break;
      case Notification::kMediaError:
        context_.Tap("error");
        CatchAndShow(app_, [&] { sink_.OnMediaError(); });
        break;
    }
  }
}

}  // namespace deskloop::linux_platform
