// Nothing played for a picture nobody sees or hears.
#include "platform/win32/cover/cover_events.h"
#include "platform/win32/form/win32_application.h"
#include "platform/win32/player/wmp_player.h"

namespace deskloop::win32 {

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
  ComPtr<IWMPControls> controls;
  if (FAILED(Controls(controls))) return;
  if (unseen) {
    if (Inaudible() && hold_.Hold() && !hold_.ProgramPaused()) controls->pause();
  } else if (hold_.Release()) {
    controls->play();
  }
}

bool WmpPlayer::Inaudible() {
  // The control tells neither whether a clip has sound nor how to stop
  // only its video: the hold is for what cannot be heard.
  if (!core_) return false;
  ComPtr<IWMPSettings> settings;
  if (FAILED(core_->get_settings(settings.Put())) || !settings) return false;
  VARIANT_BOOL mute = VARIANT_FALSE;
  if (SUCCEEDED(settings->get_mute(&mute)) && mute != VARIANT_FALSE) return true;
  long volume = -1;
  return SUCCEEDED(settings->get_volume(&volume)) && volume == 0;
}

}  // namespace deskloop::win32
