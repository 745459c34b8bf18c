// The player control on libmpv, drawing into its own X window (mpv's "wid")
// through the GPU where mpv can use one (vo=gpu,x11, hwdec=auto-safe; mpv
// refuses a software GL renderer and falls back to x11), never loading
// mpv's configuration files, scripts or input bindings. mpv's events are woken onto the main thread through the Qt loop
// (a posted event) and mapped onto the control's states:
//   open state 13   the file is loaded and, for a picture, its size known
//                   (as shown: after pixel aspect and rotation);
//   play state 3    playing; 2 paused; 10 ready (opened, not yet played,
//                   and after a media error);
//   play state 8    the end of the media, followed by 1 (stopped);
//   media error     the file cannot be played (then play state 10): mpv
//                   ends it with an error, or it ends having played
//                   nothing (mpv_events.cpp), once per attempt.
// The persisted state is applied as mpv properties: autoStart (no start on
// load), stretchToFit (keepaspect), uiMode "none" (no OSD), volume, mute,
// rate, playCount, currentPosition and a URL. Without an mpv equivalent and
// ignored: balance, baseURL, defaultFrame, invokeURLs, the SAMI captions,
// enabled, the context menu, fullScreen, windowlessVideo and error dialogs.
//
// The current media item exists from PutURL until the media is closed
// (PutURL with nullptr), as the control's does, also when it fails to play;
// Play on an item that failed or was closed by an end loads it again.
//
// On a Wayland desktop with the layer shell (context.picture) mpv's output
// is libmpv's render API instead (vo=libmpv, never switched), with one
// software render context for the player's whole life (freeing it during
// playback would drop the video track), attached to the layer surface while
// the picture is on the desktop and to the player's X window otherwise
// (frame_sink.h).
#pragma once

#include <mpv/client.h>
#include <mpv/render.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/linux/linux_context.h"
#include "platform/linux/mpv/mpv_result.h"
#include "platform/linux/mpv/player_window.h"
#include "platform/player_control.h"
#include "platform/shared/player_settings.h"
#include "platform/shared/unseen_hold.h"

class QObject;

namespace deskloop::linux_platform {

class WindowFrames;

class MpvPlayer final : public IPlayerControl {
 public:
  MpvPlayer(LinuxContext& context, IWindowSystem& windows, IApplication& app, Hwnd parent,
            const Bounds& initial, std::vector<std::uint8_t> persistedState, IPlayerEvents& sink);
  ~MpvPlayer() override;

  HResult PutURL(const char16_t* url) override;
  HResult GetPlayState(std::int32_t* state) override;
  HResult Play() override;
  HResult Pause() override;
  HResult GetCurrentMedia(std::unique_ptr<IMediaItem>* item) override;
  std::unique_ptr<IInPlaceObject> QueryInPlaceObject() override;
  Hwnd Handle() override;
  void SetVisible(bool visible) override;
  bool Visible() override;
  std::string ErrorText(HResult code) override { return ResultText(code); }

  // For tests: the window mpv draws into (0 before Handle), and whether it
  // shows its picture hidden on the desktop.
  PlayerWindow* Window() { return window_.get(); }

  // From the posted wake-up: take mpv's events, map and deliver them.
  void Drain();

  // unseen_video.cpp: while no pixel of the picture can be seen
  // (cover_watch.h) nothing is decoded for it. A clip with sound goes on
  // with its video track deselected; one without is paused here. The play
  // state the program sees stays the one it set, and its own pause stays.
  void SetUnseen(bool unseen);

 private:
  struct Notification {
    enum Kind { kOpenState, kPlayState, kMediaError } kind;
    std::int32_t state = 0;
  };

  void CreateMpv();
  void UseLayer(bool on);  // the renderer to the layer surface, or to the window
  // mpv_picture.cpp: the picture's size as mpv reads it, and the part of
  // it drawn into the window.
  PictureSize ReadPicture();
  void ApplyCrop(const VisibleCrop& crop);
  HResult Load();  // loads url_ afresh
  static void Wakeup(void* self);

  // mpv_events.cpp: the mapping onto the control's states.
  void Translate(const mpv_event& event);
  void TryReportOpen();
  void UpdatePlayState();
  void PushPlayState(std::int32_t state);
  bool PlayedNothing();
  void ReportUnplayable();
  void Deliver();
  void ApplyUnseen();    // once the item has opened
  void ReleaseUnseen();  // the picture's size and the program's pause back
  bool KeepsAspect() const;  // as the crop and the settings have it
  bool Current() const { return hasMedia_ && startedId_ == entryId_ && entryId_ >= 0; }

  LinuxContext& context_;
  IWindowSystem& windows_;
  IApplication& app_;
  Hwnd parent_;
  Bounds initial_;
  std::vector<std::uint8_t> persistedState_;
  PlayerSettings settings_;
  IPlayerEvents& sink_;

  std::unique_ptr<PlayerWindow> window_;
  mpv_handle* mpv_ = nullptr;
  mpv_render_context* renderer_ = nullptr;  // on the layer surface's desktops
  std::unique_ptr<WindowFrames> windowFrames_;  // the window's target there
  bool onLayer_ = false;
  std::unique_ptr<QObject> waker_;
  std::atomic<bool> wakeupPosted_{false};
  std::deque<Notification> queue_;

  // The current item and what mpv has told about it.
  bool hasMedia_ = false;
  std::string url_;
  std::int64_t entryId_ = -1;    // mpv's playlist entry of the current item
  std::int64_t startedId_ = -2;  // the entry mpv started last
  bool loading_ = false;         // loaded or being loaded
  bool loaded_ = false;
  bool openReported_ = false;
  bool restarted_ = false;
  bool everPlayed_ = false;
  bool paused_ = true;
  bool eof_ = false;
  bool endReported_ = false;
  std::int32_t pictureWidth_ = 0;
  std::int32_t pictureHeight_ = 0;
  VisibleCrop applied_{};  // what mpv was last told to draw
  std::string tappedVo_;  // the output last told to the tap
  std::int32_t lastPushed_ = -1;  // play state last queued
  std::int32_t playState_ = 0;    // play state last delivered

  bool unseen_ = false;
  bool coverUnseen_ = false;    // as the cover watch says
  bool nowhere_ = false;        // on a desktop that nothing shows
  bool drawnSmall_ = false;     // unseen with sound: decoded on, drawn in a few pixels
  UnseenHold hold_;             // paused here while unseen, and the program's own pause
  bool stateDirty_ = false;     // the program's play or pause awaits its state
};

}  // namespace deskloop::linux_platform
