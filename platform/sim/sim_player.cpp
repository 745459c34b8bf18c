/*
 * Implements the simulated player control. The URL, play state, play or pause and media calls
 * first take any failure injected for their operation and return that code with no other effect,
 * though play and pause have already traced their line. Otherwise they do their work, trace it,
 * then run the scenario commands queued for that operation. Events the scenario fires reach the
 * program's sink through CatchAndShow, and only once the control's window exists, which Handle
 * creates on first use.
 */
#include "platform/sim/sim_player.h"

#include "platform/application.h"

namespace deskloop::sim {

namespace {

class SimMedia final : public IMediaItem {
 public:
  explicit SimMedia(PictureSize size) : size_(size) {}
  HResult GetImageSourceWidth(std::int32_t* width) override {
    *width = size_.width;
    return 0;
  }
  HResult GetImageSourceHeight(std::int32_t* height) override {
    *height = size_.height;
    return 0;
  }

 private:
  PictureSize size_;
};

class SimInPlaceObject final : public IInPlaceObject {
 public:
  explicit SimInPlaceObject(Trace& trace) : trace_(trace) {}
  HResult SetObjectRects(const Rect& r, const Rect& clip) override {
    std::string line = "rects " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                       std::to_string(r.right) + " " + std::to_string(r.bottom);
    // Only whether the clip rectangle differs is traced, not its values.
    if (!(clip == r)) line += " clip differs";
    trace_.Line(line);
    return 0;
  }

 private:
  Trace& trace_;
};

}  // namespace

SimPlayer::SimPlayer(Trace& trace, SimWindowSystem& windows, IApplication& app, Hwnd parent,
                     IPlayerEvents& sink)
    : trace_(trace), windows_(windows), app_(app), parent_(parent), sink_(sink) {}

SimPlayer::~SimPlayer() = default;

std::optional<HResult> SimPlayer::TakeFailure(PlayerOp op) {
  // The failure is erased once taken, so it fails exactly one call.
  const auto it = failures_.find(op);
  if (it == failures_.end()) return std::nullopt;
  const HResult hr = it->second;
  failures_.erase(it);
  return hr;
}

void SimPlayer::RunDuring(PlayerOp op) {
  const auto it = during_.find(op);
  if (it == during_.end()) return;
  // Taken out first: a command may make the program call op again.
  std::vector<std::function<void()>> actions = std::move(it->second);
  during_.erase(it);
  // Commands queued for the same operation while these run wait for its next call.
  for (const auto& action : actions) action();
}

void SimPlayer::Deliver(const std::function<void()>& event) {
  // No event arrives before the control's window exists.
  if (window_ == 0) return;
  CatchAndShow(app_, event);
}

void SimPlayer::FireOpenState(std::int32_t state) {
  // The lambda captures by reference, which holds because Deliver runs it before returning.
  Deliver([&] { sink_.OnOpenStateChange(state); });
}

void SimPlayer::FirePlayState(std::int32_t state) {
  // Stored even when the event is dropped for lack of a window, and before the handler runs, so a
  // GetPlayState inside the handler reads the new state.
  playState_ = state;
  Deliver([&] { sink_.OnPlayStateChange(state); });
}

void SimPlayer::FireMediaError() {
  Deliver([&] { sink_.OnMediaError(); });
}

HResult SimPlayer::PutURL(const char16_t* url) {
  if (auto hr = TakeFailure(PlayerOp::kUrl)) return *hr;
  // A null URL is stored and traced as empty.
  url_ = url ? std::u16string(url) : std::u16string();
  trace_.Line("url " + Quoted(Utf16ToUtf8(url_)));
  RunDuring(PlayerOp::kUrl);
  return 0;
}

HResult SimPlayer::GetPlayState(std::int32_t* state) {
  if (auto hr = TakeFailure(PlayerOp::kPlayState)) return *hr;
  *state = playState_;
  RunDuring(PlayerOp::kPlayState);
  return 0;
}

HResult SimPlayer::Play() { return CallControls("play"); }

HResult SimPlayer::Pause() { return CallControls("pause"); }

HResult SimPlayer::CallControls(const char* line) {
  // The line records the call, whatever it returns.
  trace_.Line(line);
  if (auto hr = TakeFailure(PlayerOp::kControls)) return *hr;
  RunDuring(PlayerOp::kControls);
  return 0;
}

HResult SimPlayer::GetCurrentMedia(std::unique_ptr<IMediaItem>* item) {
  if (auto hr = TakeFailure(PlayerOp::kMedia)) return *hr;
  // With no media the item is reset to null and the call still succeeds.
  if (media_)
    *item = std::make_unique<SimMedia>(*media_);
  else
    item->reset();
  RunDuring(PlayerOp::kMedia);
  return 0;
}

std::unique_ptr<IInPlaceObject> SimPlayer::QueryInPlaceObject() {
  // Creates the control's window if it does not exist yet, so events fired afterwards are
  // delivered.
  Handle();
  return std::make_unique<SimInPlaceObject>(trace_);
}

Hwnd SimPlayer::Handle() {
  // Made once, on the first call, as a child of the form's window.
  if (window_ == 0) window_ = windows_.Create("player", parent_, "WMPlayer", "", true);
  return window_;
}

void SimPlayer::SetVisible(bool visible) {
  windows_.SetVisible(Handle(), visible);
  trace_.Line(std::string("visible player ") + (visible ? "1" : "0"));
}

// Reads false before the window exists rather than creating it.
bool SimPlayer::Visible() { return window_ != 0 && windows_.OwnVisible(window_); }

std::string SimPlayer::ErrorText(HResult code) {
  // The unsigned cast prints failure codes as eight hex digits rather than as negative numbers.
  return "OLE error " + Hex8(static_cast<std::uint32_t>(code));
}

}  // namespace deskloop::sim
