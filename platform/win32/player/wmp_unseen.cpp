// Nothing played for a picture nobody sees or hears.
#include <string>

#include "platform/win32/cover/cover_events.h"
#include "platform/win32/form/win32_application.h"
#include "platform/win32/player/bstr.h"
#include "platform/win32/player/wmp_player.h"

namespace deskloop::win32 {

namespace {

// What the control's answer for a file's "HasAudio" attribute says of its
// sound track: a Boolean attribute reads "true" or "false"; no answer, or
// any other text, says nothing.
enum class SoundTrack { kPresent, kAbsent, kUnknown };

SoundTrack SoundTrackFromAnswer(const std::optional<std::u16string>& hasAudio) {
  if (!hasAudio) return SoundTrack::kUnknown;
  std::u16string v;  // without blanks, in lower case
  for (char16_t c : *hasAudio)
    if (c != u' ') v.push_back(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c);
  if (v == u"false") return SoundTrack::kAbsent;
  if (v == u"true") return SoundTrack::kPresent;
  return SoundTrack::kUnknown;  // nothing, or a text that says neither
}

}  // namespace

void WmpPlayer::FollowCover() {
  if (!window_ || window_ == watched_) return;
  // Only the platform's own loop runs the idle pass the cover needs.
  auto* app = dynamic_cast<Win32Application*>(&app_);
  if (!app) return;
  if (!cover_) cover_ = std::make_unique<CoverEvents>(*app);
  watched_ = window_;
  cover_->Watch(window_, [this](bool unseen) { SetUnseen(unseen); });
}

void WmpPlayer::SetUnseen(bool unseen) {
  if (unseen == unseen_) return;
  unseen_ = unseen;
  if (unseen) {
    HoldIfUnheard();
    return;
  }
  ComPtr<IWMPControls> controls;
  if (hold_.Release() && SUCCEEDED(Controls(controls))) controls->play();
}

void WmpPlayer::HoldIfUnheard() {
  // A new item comes unheld (PutURL), and what it holds is known once it
  // is open: so this runs when the picture goes unseen and at each open.
  if (!unseen_ || hold_.Held() || !Unheard()) return;
  ComPtr<IWMPControls> controls;
  if (FAILED(Controls(controls))) return;
  if (hold_.Hold() && !hold_.ProgramPaused()) controls->pause();
}

std::optional<std::u16string> WmpPlayer::AskMedia(const char16_t* attribute) {
  if (askMedia_) return askMedia_(attribute);
  if (!core_) return std::nullopt;
  ComPtr<IWMPMedia> media;
  if (FAILED(core_->get_currentMedia(media.Put())) || !media) return std::nullopt;
  Bstr name(attribute), value;
  if (FAILED(media->getItemInfo(name.Get(), value.Put())) || !value.Get()) return std::nullopt;
  return std::u16string(reinterpret_cast<const char16_t*>(value.Get()), SysStringLen(value.Get()));
}

bool WmpPlayer::Unheard() {
  // The control cannot stop only a clip's video: one with sound, or one
  // it cannot tell, goes on playing, so that no one's music stops.
  if (SoundTrackFromAnswer(AskMedia(u"HasAudio")) == SoundTrack::kAbsent) return true;
  if (!core_) return false;
  ComPtr<IWMPSettings> settings;
  if (FAILED(core_->get_settings(settings.Put())) || !settings) return false;
  VARIANT_BOOL mute = VARIANT_FALSE;
  if (SUCCEEDED(settings->get_mute(&mute)) && mute != VARIANT_FALSE) return true;
  long volume = -1;
  return SUCCEEDED(settings->get_volume(&volume)) && volume == 0;
}

}  // namespace deskloop::win32
