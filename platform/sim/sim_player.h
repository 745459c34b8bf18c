// The simulated player control. Its events come from the scenario; any
// operation can be made to fail once, or to fire scenario commands inside
// the program's next call of it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/player_control.h"
#include "platform/sim/sim_trace.h"
#include "platform/sim/sim_windows.h"

namespace deskloop {
class IApplication;
}

namespace deskloop::sim {

enum class PlayerOp { kUrl, kPlayState, kControls, kMedia };

struct PictureSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

class SimPlayer final : public IPlayerControl {
 public:
  SimPlayer(Trace& trace, SimWindowSystem& windows, IApplication& app, Hwnd parent,
            IPlayerEvents& sink);
  ~SimPlayer() override;

  // Scenario side.
  void SetCurrentMedia(std::optional<PictureSize> media) { media_ = media; }
  void SetPlayState(std::int32_t state) { playState_ = state; }
  void FailNext(PlayerOp op, HResult code) { failures_[op] = code; }
  void During(PlayerOp op, std::function<void()> action) { during_[op].push_back(std::move(action)); }
  void FireOpenState(std::int32_t state);
  void FirePlayState(std::int32_t state);
  void FireMediaError();
  bool WindowCreated() const { return window_ != 0; }
  Hwnd Window() const { return window_; }
  const std::u16string& Url() const { return url_; }

  // IPlayerControl
  HResult PutURL(const char16_t* url) override;
  HResult GetPlayState(std::int32_t* state) override;
  HResult Play() override;
  HResult Pause() override;
  HResult GetCurrentMedia(std::unique_ptr<IMediaItem>* item) override;
  std::unique_ptr<IInPlaceObject> QueryInPlaceObject() override;
  Hwnd Handle() override;
  void SetVisible(bool visible) override;
  bool Visible() override;
  std::string ErrorText(HResult code) override;

 private:
  // Returns the injected failure for op, if any; otherwise runs the
  // commands waiting inside op after the call's trace line.
  std::optional<HResult> TakeFailure(PlayerOp op);
  void RunDuring(PlayerOp op);
  HResult CallControls(const char* line);
  void Deliver(const std::function<void()>& event);

  Trace& trace_;
  SimWindowSystem& windows_;
  IApplication& app_;
  Hwnd parent_;
  IPlayerEvents& sink_;
  Hwnd window_ = 0;
  std::u16string url_;
  std::int32_t playState_ = 0;
  std::optional<PictureSize> media_;
  std::map<PlayerOp, HResult> failures_;
  std::map<PlayerOp, std::vector<std::function<void()>>> during_;
};

}  // namespace deskloop::sim
