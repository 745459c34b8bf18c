/*
 * Wraps the platform player control. The constructor creates the control from the resource's
 * persisted state and hands it a Sink that forwards the control's events to the On... slots. Each
 * call checks the control's result code and throws an Error carrying the control's text for that
 * code. CheckStatus rejects any nonzero code; CheckNegative rejects only negative ones, so
 * positive success codes from Play, Pause and the media reads pass.
 */
#include "playback/windows_media_player.h"

#include "app/form_resource.h"
#include "platform/error.h"
#include "platform/form_library.h"

namespace deskloop {

class TWindowsMediaPlayer::Sink final : public IPlayerEvents {
 public:
  explicit Sink(TWindowsMediaPlayer& owner) : owner_(owner) {}
  void Detach() { attached_ = false; }
  // attached_ is tested before each slot, so once DetachEvents has run, events reach nothing; an
  // empty slot is skipped too.
  void OnOpenStateChange(std::int32_t s) override {
    if (attached_ && owner_.OnOpenStateChange) owner_.OnOpenStateChange(s);
  }
  void OnPlayStateChange(std::int32_t s) override {
    if (attached_ && owner_.OnPlayStateChange) owner_.OnPlayStateChange(s);
  }
  void OnMediaError() override {
    if (attached_ && owner_.OnMediaError) owner_.OnMediaError();
  }

 private:
  TWindowsMediaPlayer& owner_;
  bool attached_ = true;
};

TWindowsMediaPlayer::TWindowsMediaPlayer(IFormLibrary& forms, IForm& form,
                                         const ControlDesc& desc)
    : sink_(std::make_unique<Sink>(*this)) {
  const auto& state = resource::PlayerPersistedState();
  control_ = forms.CreatePlayer(form, desc, state, *sink_);
}

TWindowsMediaPlayer::~TWindowsMediaPlayer() = default;

void TWindowsMediaPlayer::DetachEvents() { sink_->Detach(); }

void TWindowsMediaPlayer::CheckStatus(HResult hr) {
  if (hr != 0) throw Error(control_->ErrorText(hr));
}

void TWindowsMediaPlayer::CheckNegative(HResult hr) {
  if (hr < 0) throw Error(control_->ErrorText(hr));
}

void TWindowsMediaPlayer::SetURL(const std::u16string& url) {
  // An empty text becomes a null pointer, not a pointer to an empty string.
  CheckStatus(control_->PutURL(url.empty() ? nullptr : url.c_str()));
}

std::int32_t TWindowsMediaPlayer::PlayState() {
  std::int32_t state = 0;
  CheckStatus(control_->GetPlayState(&state));
  return state;
}

void TWindowsMediaPlayer::Play() { CheckNegative(control_->Play()); }

void TWindowsMediaPlayer::Pause() { CheckNegative(control_->Pause()); }

std::unique_ptr<IMediaItem> TWindowsMediaPlayer::CurrentMedia() {
  std::unique_ptr<IMediaItem> item;
  CheckNegative(control_->GetCurrentMedia(&item));
  return item;
}

// A failing fetch throws here instead of answering false.
bool TWindowsMediaPlayer::HasCurrentMedia() { return CurrentMedia() != nullptr; }

template <class Read>
std::int32_t TWindowsMediaPlayer::ReadCurrentMedia(Read read) {
  const std::unique_ptr<IMediaItem> item = CurrentMedia();
  // Without an open item there is no picture to measure.
  if (!item) return 0;
  std::int32_t value = 0;
  // The read's own result code is checked as well, so a failed width or height throws rather than
  // returning 0.
  CheckNegative(read(*item, &value));
  return value;
}

std::int32_t TWindowsMediaPlayer::CurrentImageSourceWidth() {
  return ReadCurrentMedia(
      [](IMediaItem& m, std::int32_t* v) { return m.GetImageSourceWidth(v); });
}

std::int32_t TWindowsMediaPlayer::CurrentImageSourceHeight() {
  return ReadCurrentMedia(
      [](IMediaItem& m, std::int32_t* v) { return m.GetImageSourceHeight(v); });
}

std::unique_ptr<IInPlaceObject> TWindowsMediaPlayer::InPlaceObject() {
  return control_->QueryInPlaceObject();
}

Hwnd TWindowsMediaPlayer::Handle() { return control_->Handle(); }

void TWindowsMediaPlayer::SetVisible(bool visible) { control_->SetVisible(visible); }

bool TWindowsMediaPlayer::Visible() { return control_->Visible(); }

}  // namespace deskloop
