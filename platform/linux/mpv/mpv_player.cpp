#include "platform/linux/mpv/mpv_player.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/error.h"
#include "platform/linux/name_bytes.h"
#include "platform/linux/qt/posted_event.h"
#include "platform/linux/wayland/desktop_picture.h"
#include "platform/linux/x11/cover_watch.h"
#include "platform/linux/x11/window_frames.h"

namespace deskloop::linux_platform {

namespace {

QEvent::Type WakeupType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

// Receives the wake-up that mpv's thread posts, on the main thread.
class Waker final : public QObject {
 public:
  explicit Waker(MpvPlayer& player) : player_(player) {}
  bool event(QEvent* e) override {
    if (e->type() != WakeupType()) return QObject::event(e);
    static_cast<CountedEvent*>(e)->Settle();
    player_.Drain();
    return true;
  }

 private:
  MpvPlayer& player_;
};

class MpvMedia final : public IMediaItem {
 public:
  MpvMedia(std::int32_t w, std::int32_t h) : w_(w), h_(h) {}
  HResult GetImageSourceWidth(std::int32_t* width) override {
    *width = w_;
    return 0;
  }
  HResult GetImageSourceHeight(std::int32_t* height) override {
    *height = h_;
    return 0;
  }

 private:
  std::int32_t w_, h_;
};

class MpvInPlaceObject final : public IInPlaceObject {
 public:
  explicit MpvInPlaceObject(PlayerWindow& window) : window_(window) {}
  // The clipping rectangle is the position rectangle for this program; X
  // clips a child to its parent anyway.
  HResult SetObjectRects(const Rect& position, const Rect&) override {
    window_.SetRect(position);
    return 0;
  }

 private:
  PlayerWindow& window_;
};

// The name's own bytes, as the form library made its UTF-16 (name_bytes.h):
// mpv opens a path as given, like open(2).
std::string Utf8(const char16_t* text) { return Utf16ToNameBytes(text); }

}  // namespace

namespace {
// A DRM render node (/dev/dri/renderD128, ...): some GPU that GL can use.
bool HasRenderNode() {
  std::error_code error;
  for (std::filesystem::directory_iterator it("/dev/dri", error), end; !error && it != end;
       it.increment(error))
    if (it->path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
}
}  // namespace

MpvPlayer::MpvPlayer(LinuxContext& context, IWindowSystem& windows, IApplication& app,
                     Hwnd parent, const Bounds& initial, std::vector<std::uint8_t> persistedState,
                     IPlayerEvents& sink)
    : context_(context),
      windows_(windows),
      app_(app),
      parent_(parent),
      initial_(initial),
      persistedState_(std::move(persistedState)),
      sink_(sink) {}

MpvPlayer::~MpvPlayer() {
  context_.reparentListeners.erase(this);
  context_.scaleListeners.erase(this);
  if (renderer_) {
    context_.picture->OnChange(nullptr);
    context_.picture->Attach(nullptr);
    if (windowFrames_) windowFrames_->Attach(nullptr);
    mpv_render_context_free(renderer_);
    renderer_ = nullptr;
  }
  if (context_.cover && window_) context_.cover->Unwatch(window_->Id());
  // No wake-up arrives once mpv is gone; one still queued is discarded with
  // the waker.
  if (mpv_) mpv_terminate_destroy(mpv_);
  mpv_ = nullptr;
  waker_.reset();
  windowFrames_.reset();
  window_.reset();
}

void MpvPlayer::Wakeup(void* p) {
  auto* self = static_cast<MpvPlayer*>(p);
  if (self->wakeupPosted_.exchange(true)) return;
  QCoreApplication::postEvent(self->waker_.get(),
                              new CountedEvent(WakeupType(), self->context_.pendingPosted));
}

Hwnd MpvPlayer::Handle() {
  if (window_) return window_->Id();
  // The persisted state is the control's to take when its window is made.
  settings_ = DecodePlayerSettings(persistedState_);
  window_ = std::make_unique<PlayerWindow>(context_, windows_, parent_, initial_);
  window_->OnCrop([this](const VisibleCrop& crop) { ApplyCrop(crop); });
  window_->OnLayer([this](bool on) { UseLayer(on); });
  // A picture on a desktop that nothing shows is as unseen as a covered one.
  window_->OnNowhere([this](bool nowhere) {
    nowhere_ = nowhere;
    SetUnseen(coverUnseen_ || nowhere_);
  });
  try {
    CreateMpv();
  } catch (...) {
    window_.reset();
    throw;
  }
  if (renderer_) {
    // The output's size or scale changed, or the compositor went away: the
    // picture is placed again, on the main thread.
    context_.picture->OnChange([this] {
      QMetaObject::invokeMethod(
          waker_.get(), [this] { if (window_) window_->Reparented(); }, Qt::QueuedConnection);
    });
  }
  if (context_.cover)
    context_.cover->Watch(window_->Id(), [this](bool unseen) {
      coverUnseen_ = unseen;
      SetUnseen(coverUnseen_ || nowhere_);
    });
  context_.reparentListeners[this] = [this](Hwnd h) {
    if (window_ && h == window_->Id()) window_->Reparented();
  };
  context_.scaleListeners[this] = [this](Hwnd h) {
    if (window_ && windows_.GetParent(window_->Id()) == h) window_->Rescaled();
  };
  if (!settings_.url.empty()) PutURL(settings_.url.c_str());
  return window_->Id();
}

void MpvPlayer::CreateMpv() {
  mpv_handle* m = mpv_create();
  if (!m) throw Error("プレーヤーを作成できません");
  const auto set = [m](const char* name, const std::string& value) {
    mpv_set_option_string(m, name, value.c_str());
  };
  // Nothing of the user's mpv setup is read, and mpv takes no input.
  set("config", "no");
  set("load-scripts", "no");
  set("osc", "no");
  set("ytdl", "no");
  set("load-stats-overlay", "no");
  set("load-osd-console", "no");
  set("load-auto-profiles", "no");
  set("input-default-bindings", "no");
  set("input-builtin-bindings", "no");
  set("input-vo-keyboard", "no");
  set("input-cursor", "no");
  set("input-terminal", "no");
  set("cursor-autohide", "no");
  set("terminal", "no");
  // Only the file the user chose is played: what a playlist, an EDL, a cue
  // sheet or a reference file names is not followed, and nothing that
  // ffmpeg opens on a file's behalf (an HLS list's segments) may leave the
  // local file system.
  set("access-references", "no");
  set("load-unsafe-playlists", "no");
  set("demuxer-lavf-o", "protocol_whitelist=[file]");
  if (context_.picture) {
    // On a Wayland desktop with the layer shell the render API draws both
    // modes, the layer surface and the player's window (frame_sink.h): mpv's
    // output is never switched, as switching it made llvmpipe contexts anew
    // each time and now and then left the demuxer stalled.
    set("vo", "libmpv");
  } else {
    // Drawing into the player's window through the GPU where there is one,
    // else with the plain X11 output, which works on any X server.
    set("wid", std::to_string(window_->Id()));
    set("vo", "gpu,x11");
    // OpenGL's contexts only: mpv 0.35's VK_KHR_display context, the last
    // one probed, closes fd 0 when it fails (on every machine without a
    // working Vulkan driver, at every setup of the output), a descriptor it
    // never opened, and so takes it from its holder: the X connection, the
    // sound server's pipe, a media file. mpv tries OpenGL's contexts first,
    // so a working GPU is still used.
    set("gpu-api", "opengl");
    // wid is an X window: on a Wayland session mpv's GPU output would
    // otherwise take its Wayland context and open a window of its own.
    // Named, the context no longer refuses a software GL renderer as mpv's
    // probing does, and llvmpipe took twice the CPU of the plain X11 output
    // on GNOME's desktop: without any GPU device (no DRM render node) GL
    // can only be software there, so the plain output is named instead.
    // Elsewhere the probing stays.
    if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland) {
      set(HasRenderNode() ? "gpu-context" : "vo", HasRenderNode() ? "x11egl" : "x11");
    }
  }
  set("hwdec", "auto-safe");
  // The control keeps the last picture at the end and stays idle without a
  // file; the end is reported, not acted on.
  set("idle", "yes");
  set("force-window", "no");
  set("keep-open", "yes");
  set("keep-open-pause", "no");
  // The persisted settings.
  set("keepaspect", settings_.stretchToFit ? "no" : "yes");
  set("osd-level", settings_.uiMode == u"none" ? "0" : "1");
  set("volume", std::to_string(settings_.volume));
  set("mute", settings_.mute ? "yes" : "no");
  set("speed", std::to_string(settings_.rate > 0 ? settings_.rate : 1.0));
  if (settings_.playCount > 1) set("loop-file", std::to_string(settings_.playCount - 1));
  if (settings_.currentPosition > 0) set("start", std::to_string(settings_.currentPosition));
  set("pause", settings_.autoStart ? "no" : "yes");
  hold_.Reset(!settings_.autoStart);
  for (const auto& [name, value] : context_.mpvOptions) set(name.c_str(), value);

  if (const int e = mpv_initialize(m); e < 0) {
    mpv_terminate_destroy(m);
    throw Error("プレーヤーを開始できません: " + MpvErrorText(e));
  }
  mpv_observe_property(m, 1, "pause", MPV_FORMAT_FLAG);
  mpv_observe_property(m, 2, "eof-reached", MPV_FORMAT_FLAG);
  mpv_observe_property(m, 3, "current-vo", MPV_FORMAT_STRING);
  if (context_.picture) {
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv_render_context_create(&renderer_, m, params) < 0) {
      mpv_terminate_destroy(m);
      throw Error("プレーヤーを開始できません: 描画の準備ができません");
    }
    windowFrames_ = WindowFrames::Create(window_->Id());
    // The picture starts in the window.
    if (windowFrames_) windowFrames_->Attach(renderer_);
  }
  mpv_ = m;
  waker_ = std::make_unique<Waker>(*this);
  mpv_set_wakeup_callback(mpv_, &MpvPlayer::Wakeup, this);
}

void MpvPlayer::UseLayer(bool on) {
  if (!mpv_ || !renderer_ || on == onLayer_) return;
  onLayer_ = on;
  // One target at a time: the one left is detached first, so that no frame
  // is drawn into both.
  FrameSink* window = windowFrames_.get();
  FrameSink* layer = context_.picture;
  if (FrameSink* from = on ? window : layer) from->Attach(nullptr);
  if (FrameSink* to = on ? layer : window) to->Attach(renderer_);
}

HResult MpvPlayer::Load() {
  ReleaseUnseen();  // the new item opens with its picture, and is held again once open
  const char* cmd[] = {"loadfile", url_.c_str(), "replace", nullptr};
  const int e = mpv_command(mpv_, cmd);
  if (e < 0) return MpvResult(e);
  // loadfile has replaced the playlist before it returns: its one entry is
  // the current item, and events of earlier entries are not ours.
  std::int64_t id = -1;
  mpv_get_property(mpv_, "playlist/0/id", MPV_FORMAT_INT64, &id);
  entryId_ = id;
  loading_ = true;
  loaded_ = false;
  openReported_ = false;
  restarted_ = false;
  everPlayed_ = false;
  eof_ = false;
  endReported_ = false;
  pictureWidth_ = 0;
  pictureHeight_ = 0;
  lastPushed_ = -1;
  return 0;
}

HResult MpvPlayer::PutURL(const char16_t* url) {
  if (!mpv_) return kNoWindow;
  context_.Tap(std::string("url ") + (url ? Utf8(url) : std::string()));
  if (!url || !*url) {
    const char* cmd[] = {"stop", nullptr};
    const int e = mpv_command(mpv_, cmd);
    hasMedia_ = false;
    url_.clear();
    entryId_ = -1;
    loading_ = loaded_ = false;
    pictureWidth_ = pictureHeight_ = 0;
    return MpvResult(e);
  }
  url_ = Utf8(url);
  hasMedia_ = true;
  // The new item's start is the program's wish; a hold is released when it loads.
  if (settings_.autoStart) hold_.ProgramPlay();
  else hold_.ProgramPause();
  if (const int e = mpv_set_property_string(mpv_, "pause", settings_.autoStart ? "no" : "yes");
      e < 0)
    return MpvResult(e);
  return Load();
}

HResult MpvPlayer::GetPlayState(std::int32_t* state) {
  if (!mpv_) return kNoWindow;
  *state = playState_;
  return 0;
}

HResult MpvPlayer::Play() {
  if (!mpv_) return kNoWindow;
  context_.Tap("play");
  if (!hasMedia_) return 0;
  if (!hold_.ProgramPlay()) {
    stateDirty_ = true;  // mpv stays paused: no event would tell the state
    Wakeup(this);
  } else if (const int e = mpv_set_property_string(mpv_, "pause", "no"); e < 0) {
    return MpvResult(e);
  }
  if (!loading_) return Load();  // failed or closed: open it again
  if (eof_) {
    const char* cmd[] = {"seek", "0", "absolute", nullptr};
    return MpvResult(mpv_command(mpv_, cmd));
  }
  return 0;
}

HResult MpvPlayer::Pause() {
  if (!mpv_) return kNoWindow;
  context_.Tap("pause");
  if (!hold_.ProgramPause()) {
    stateDirty_ = true;
    Wakeup(this);
    return 0;
  }
  return MpvResult(mpv_set_property_string(mpv_, "pause", "yes"));
}

HResult MpvPlayer::GetCurrentMedia(std::unique_ptr<IMediaItem>* item) {
  if (!mpv_) return kNoWindow;
  if (hasMedia_)
    *item = std::make_unique<MpvMedia>(pictureWidth_, pictureHeight_);
  else
    item->reset();
  return 0;
}

std::unique_ptr<IInPlaceObject> MpvPlayer::QueryInPlaceObject() {
  Handle();
  return std::make_unique<MpvInPlaceObject>(*window_);
}

void MpvPlayer::SetVisible(bool visible) {
  Handle();
  window_->SetVisible(visible);
}

bool MpvPlayer::Visible() { return window_ && window_->Visible(); }

}  // namespace deskloop::linux_platform
