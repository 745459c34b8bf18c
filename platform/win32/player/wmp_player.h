// The Windows Media Player ActiveX control ({6BF52A52-394A-11D3-B153-
// 00C04F79FAA6}) hosted in the main window.
//
// Implements: the control object made when the program builds its form;
// at the first Handle() the client site, the persisted state
// (IPersistStreamInit::Load from the 164 bytes, or, where the control
// refuses, the same values set through its properties), the event
// connection and the in-place activation that makes the control's window.
// Operations go through IWMPPlayer4/IWMPCore, IWMPControls and IWMPMedia
// and return the control's result codes unchanged.
// A window destroyed under the control (with a parent of another process)
// is made again at the next Handle(): a new control with the same state
// and events, the item last put opened again and, if it was playing,
// played.
// wmp_unseen.cpp: while no pixel of the picture can be seen (cover_events.h)
// a clip nobody can hear is paused here: one whose file says it has no
// sound track (the "HasAudio" attribute, read with IWMPMedia::getItemInfo
// once the item is open, answers "false"), or any clip while the control
// is muted or at volume 0. The control cannot stop only a clip's video, so
// one that has sound, or whose file does not say, goes on playing. The
// program reads the play state it set, hears nothing of the hold's own
// pause, and its own pause is never undone.
// Lacks: nothing of the interface. Handle() throws Error when the control
// is missing or cannot be activated in place.
#pragma once

#include <ole2.h>
#include <wmp.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/player_control.h"
#include "platform/shared/unseen_hold.h"
#include "platform/win32/player/com_ptr.h"

namespace deskloop {
class IApplication;
}

namespace deskloop::win32 {

class ControlSite;
class CoverEvents;
class PlayerEventSink;

extern const CLSID kWindowsMediaPlayerClsid;

class WmpPlayer final : public IPlayerControl {
 public:
  // clsid: the control's class; another one only in tests.
  WmpPlayer(IApplication& app, HWND parent, const RECT& position,
            std::vector<std::uint8_t> persistedState, IPlayerEvents& sink,
            const CLSID& clsid = kWindowsMediaPlayerClsid);
  ~WmpPlayer() override;
  WmpPlayer(const WmpPlayer&) = delete;
  WmpPlayer& operator=(const WmpPlayer&) = delete;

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

  // For the tests: how the persisted state reached the control.
  bool StateLoadedFromStream() const { return loadedFromStream_; }
  IOleObject* Object() const { return object_.Get(); }

  // What covers the picture tells it here; for tests, whether it is held
  // and what follows the cover (none on an application object but the
  // platform's own).
  void SetUnseen(bool unseen);
  bool HeldUnseen() const { return hold_.Held(); }
  CoverEvents* Cover() const { return cover_.get(); }
  // For tests: answers the open item's attributes in place of the control
  // (Wine's answers every one with an empty text).
  void ReplaceMediaAnswersForTesting(
      std::function<std::optional<std::u16string>(const char16_t*)> ask) {
    askMedia_ = std::move(ask);
  }

 private:
  void Activate();
  void LoadState();
  void Create();
  void Deactivate();
  void Remake();
  HRESULT Controls(ComPtr<IWMPControls>& controls);
  bool Unheard();
  void HoldIfUnheard();
  std::optional<std::u16string> AskMedia(const char16_t* attribute);
  void FollowCover();

  IApplication& app_;
  HWND parent_;
  RECT position_;
  std::vector<std::uint8_t> state_;
  CLSID clsid_;
  std::optional<std::u16string> url_;  // the item last put
  bool playing_ = false;
  HRESULT created_ = E_FAIL;
  ComPtr<IOleObject> object_;
  ComPtr<IWMPCore> core_;
  ControlSite* site_ = nullptr;
  PlayerEventSink* events_ = nullptr;
  ComPtr<IConnectionPoint> connection_;
  DWORD cookie_ = 0;
  ComPtr<IOleInPlaceObject> inPlace_;
  HWND window_ = nullptr;
  bool stateLoaded_ = false;
  bool loadedFromStream_ = false;
  UnseenHold hold_;
  bool unseen_ = false;
  std::unique_ptr<CoverEvents> cover_;
  HWND watched_ = nullptr;
  std::function<std::optional<std::u16string>(const char16_t*)> askMedia_;
};

}  // namespace deskloop::win32
