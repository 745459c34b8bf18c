/*
 * Hosts the media player control behind IPlayerControl. The constructor creates the control object
 * and its ControlSite and makes the event sink. The client site, persisted state, event connection
 * and in-place window come only when Activate runs, which Handle triggers when there is no window.
 * If the window has died, Handle rebuilds the whole control through Remake, and then FollowCover
 * watches the window. URL, play and pause calls go through IWMPCore and IWMPControls and pass the
 * UnseenHold, which may defer or swallow them while the picture is unseen.
 */
#include "platform/win32/player/wmp_player.h"

#include <ocidl.h>

#include "platform/error.h"
#include "platform/shared/player_settings.h"
#include "platform/win32/player/bstr.h"
#include "platform/win32/cover/cover_events.h"
#include "platform/win32/player/ole_site.h"
#include "platform/win32/player/player_events.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/form/win32_text.h"
#include "platform/win32/player/wmp_settings.h"

namespace deskloop::win32 {

const CLSID kWindowsMediaPlayerClsid = {0x6BF52A52, 0x394A, 0x11D3,
                                        {0xB1, 0x53, 0x00, 0xC0, 0x4F, 0x79, 0xFA, 0xA6}};

namespace {

// Each getter starts from a local 0 and returns the control's code unchanged, so a failing call
// that writes nothing gives 0.
class WmpMedia final : public IMediaItem {
 public:
  explicit WmpMedia(ComPtr<IWMPMedia> media) : media_(std::move(media)) {}
  HResult GetImageSourceWidth(std::int32_t* width) override {
    long v = 0;
    const HRESULT hr = media_->get_imageSourceWidth(&v);
    if (width) *width = static_cast<std::int32_t>(v);
    return hr;
  }
  HResult GetImageSourceHeight(std::int32_t* height) override {
    long v = 0;
    const HRESULT hr = media_->get_imageSourceHeight(&v);
    if (height) *height = static_cast<std::int32_t>(v);
    return hr;
  }

 private:
  ComPtr<IWMPMedia> media_;
};

// Holds a reference on the site for its whole life, so the site outlives every wrapper
// QueryInPlaceObject hands out.
class WmpInPlaceObject final : public IInPlaceObject {
 public:
  WmpInPlaceObject(ComPtr<IOleInPlaceObject> object, ControlSite* site)
      : object_(std::move(object)), site_(site) {
    site_->AddRef();
  }
  ~WmpInPlaceObject() override { site_->Release(); }
  HResult SetObjectRects(const Rect& position, const Rect& clip) override {
    const RECT p{position.left, position.top, position.right, position.bottom};
    const RECT c{clip.left, clip.top, clip.right, clip.bottom};
    site_->SetPosition(p);
    return object_->SetObjectRects(&p, &c);
  }

 private:
  ComPtr<IOleInPlaceObject> object_;
  ControlSite* site_;
};

}  // namespace

WmpPlayer::WmpPlayer(IApplication& app, HWND parent, const RECT& position,
                     std::vector<std::uint8_t> persistedState, IPlayerEvents& sink,
                     const CLSID& clsid)
    : app_(app),
      parent_(parent),
      position_(position),
      state_(std::move(persistedState)),
      clsid_(clsid) {
  // The sink is only advised in Activate, so no event can arrive before events_ is set.
  Create();
  events_ = new PlayerEventSink(app_, sink);
  events_->SetHold(&hold_);
  // This captures the player; Detach in the destructor clears opened_, so the callback does not
  // run after the player is gone.
  events_->SetOpened([this] { HoldIfUnheard(); });
}

void WmpPlayer::Create() {
  // created_ keeps the failure code: operations that find no core_ return it, and Activate throws
  // its text.
  created_ = CoCreateInstance(clsid_, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IOleObject, object_.PutVoid());
  if (SUCCEEDED(created_) && object_) {
    // Wine's control answers IWMPCore but not IDispatch.
    core_ = object_.As<IWMPCore>(__uuidof(IWMPCore), &created_);
    // Without IWMPCore the object is dropped as well, so Activate throws rather than run a control
    // the player cannot drive.
    if (FAILED(created_)) object_.Reset();
  }
  // The site is made even when creation failed, so site_ is never null once Create has run.
  site_ = new ControlSite(parent_, position_);
}

void WmpPlayer::Remake() {
  // Wine's control cannot be activated in place a second time (its
  // InPlaceDeactivate does nothing), so a new control takes the old one's
  // place, on the same events, state and item.
  if (connection_) {
    connection_->Unadvise(cookie_);
    connection_.Reset();
    cookie_ = 0;
  }
  site_->SetInPlaceObject(nullptr);
  inPlace_.Reset();
  window_ = nullptr;
  if (object_) object_->Close(OLECLOSE_NOSAVE);
  core_.Reset();
  object_.Reset();
  // The old site is left to the old control: Wine's releases it once more
  // than it took it.
  stateLoaded_ = false;
  loadedFromStream_ = false;
  Create();
  Activate();
  if (!url_) return;
  Bstr b(url_->c_str());
  // The item is reopened, and it is played only if the program last asked to play; Play passes
  // through the hold as the program's own call would.
  if (SUCCEEDED(core_->put_URL(b.Get())) && playing_) Play();
}

WmpPlayer::~WmpPlayer() {
  // The cover goes first so that it stops calling SetUnseen, then Detach, so that events raised
  // while the control closes reach nothing.
  cover_.reset();
  events_->Detach();
  Deactivate();
  if (object_) {
    object_->Close(OLECLOSE_NOSAVE);
    object_->SetClientSite(nullptr);
  }
  core_.Reset();
  object_.Reset();
  events_->Release();
  site_->Release();
}

void WmpPlayer::Deactivate() {
  // The connection is dropped before in-place deactivation, so the sink hears nothing from a
  // control going down.
  if (connection_) {
    connection_->Unadvise(cookie_);
    connection_.Reset();
    cookie_ = 0;
  }
  if (inPlace_) {
    site_->SetInPlaceObject(nullptr);
    inPlace_->InPlaceDeactivate();
    inPlace_.Reset();
  }
  window_ = nullptr;
}

void WmpPlayer::LoadState() {
  // The state loads once per control: after Activate throws, a later Handle calls Activate again
  // without reloading.
  if (stateLoaded_) return;
  stateLoaded_ = true;
  HRESULT hr = E_NOINTERFACE;
  const ComPtr<IPersistStreamInit> persist =
      object_.As<IPersistStreamInit>(IID_IPersistStreamInit, &hr);
  if (persist) {
    ComPtr<IStream> stream;
    if (SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()))) {
      ULONG written = 0;
      // The bytes are copied into a memory stream and rewound, because Load reads from the
      // stream's current position.
      stream->Write(state_.data(), static_cast<ULONG>(state_.size()), &written);
      const LARGE_INTEGER start{};
      stream->Seek(start, STREAM_SEEK_SET, nullptr);
      hr = persist->Load(stream.Get());
      loadedFromStream_ = SUCCEEDED(hr);
    }
  }
  if (loadedFromStream_) return;
  // The control refused the stream: the same values through its properties.
  if (persist) persist->InitNew();
  const PlayerSettings settings = DecodePlayerSettings(state_);
  if (const ComPtr<IWMPPlayer4> player = object_.As<IWMPPlayer4>(__uuidof(IWMPPlayer4)))
    ApplyPlayerSettings(*player.Get(), settings);
  SIZEL extent{static_cast<LONG>(settings.extentX), static_cast<LONG>(settings.extentY)};
  object_->SetExtent(DVASPECT_CONTENT, &extent);
}

void WmpPlayer::Activate() {
  if (!object_) throw Error(SystemErrorText(created_));
  HRESULT hr = object_->SetClientSite(static_cast<IOleClientSite*>(site_));
  if (FAILED(hr)) throw Error(SystemErrorText(hr));
  LoadState();

  // Connected before activation, so that nothing the control reports while
  // it comes up is lost.
  if (!connection_) {
    // A control without connection points still activates; it only sends no events.
    if (const auto container =
            object_.As<IConnectionPointContainer>(IID_IConnectionPointContainer)) {
      ComPtr<IConnectionPoint> point;
      if (SUCCEEDED(container->FindConnectionPoint(kPlayerEventsIid, point.Put())) && point &&
          SUCCEEDED(point->Advise(events_, &cookie_)))
        connection_ = point;
    }
  }

  site_->SetPosition(position_);
  hr = object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(site_), 0,
                       parent_, &position_);
  HWND window = nullptr;
  if (SUCCEEDED(hr)) {
    inPlace_ = object_.As<IOleInPlaceObject>(IID_IOleInPlaceObject, &hr);
    if (inPlace_) hr = inPlace_->GetWindow(&window);
  }
  // A success that yields no window also fails; Deactivate undoes the connection and in-place
  // state, so the next Handle starts over.
  if (FAILED(hr) || !window) {
    Deactivate();
    throw Error(FAILED(hr) ? SystemErrorText(hr) : "Control has no window");
  }
  site_->SetInPlaceObject(inPlace_.Get());
  window_ = window;
}

// A dead window remakes the control, which also activates it, and a missing window activates it;
// either way window_ is live before FollowCover, unless an Error is thrown.
Hwnd WmpPlayer::Handle() {
  // A parent of another process (the shell's desktop) can take the window
  // down with it.
  if (window_ && !IsWindow(window_)) Remake();
  if (!window_) Activate();
  FollowCover();
  return FromHwnd(window_);
}

HResult WmpPlayer::PutURL(const char16_t* url) {
  if (!core_) return created_;
  Bstr b(url);
  // Reset before: the control may tell the new item open, and the hold
  // take it, before put_URL returns. A refused item leaves the old one's.
  const UnseenHold before = hold_;
  hold_.Reset(true);
  const HRESULT hr = core_->put_URL(b.Get());
  if (SUCCEEDED(hr)) {
    // A null url leaves url_ empty, so a later Remake reopens nothing, and playing_ clears because
    // the new item has not been asked to play.
    url_ = url ? std::optional<std::u16string>(url) : std::nullopt;
    playing_ = false;
  } else {
    hold_ = before;
  }
  return hr;
}

HResult WmpPlayer::GetPlayState(std::int32_t* state) {
  if (!core_) return created_;
  WMPPlayState s = wmppsUndefined;
  const HRESULT hr = core_->get_playState(&s);
  // The state is written even when get_playState fails, mapped by the hold from wmppsUndefined.
  if (state) *state = hold_.Reported(static_cast<std::int32_t>(s));
  return hr;
}

HRESULT WmpPlayer::Controls(ComPtr<IWMPControls>& controls) {
  if (!core_) return created_;
  const HRESULT hr = core_->get_controls(controls.Put());
  // A success with a null interface becomes E_POINTER, so callers may use controls after checking
  // only the code.
  if (SUCCEEDED(hr) && !controls) return E_POINTER;
  return hr;
}

HResult WmpPlayer::Play() {
  ComPtr<IWMPControls> controls;
  const HRESULT hr = Controls(controls);
  if (FAILED(hr)) return hr;
  playing_ = true;  // asked for, whatever the control answers
  if (!hold_.ProgramPlay()) return S_OK;  // held: it plays once seen
  return controls->play();
}

HResult WmpPlayer::Pause() {
  ComPtr<IWMPControls> controls;
  const HRESULT hr = Controls(controls);
  if (FAILED(hr)) return hr;
  playing_ = false;
  if (!hold_.ProgramPause()) return S_OK;  // held: it stays paused once seen
  return controls->pause();
}

HResult WmpPlayer::GetCurrentMedia(std::unique_ptr<IMediaItem>* item) {
  // The item is cleared first, so a failure or a missing item leaves it empty.
  if (item) item->reset();
  if (!core_) return created_;
  ComPtr<IWMPMedia> media;
  const HRESULT hr = core_->get_currentMedia(media.Put());
  if (SUCCEEDED(hr) && media && item) *item = std::make_unique<WmpMedia>(std::move(media));
  return hr;
}

std::unique_ptr<IInPlaceObject> WmpPlayer::QueryInPlaceObject() {
  // Handle makes sure the control is activated, and may throw, so the in-place object exists.
  Handle();
  ComPtr<IOleInPlaceObject> object = object_.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
  if (!object) return nullptr;
  return std::make_unique<WmpInPlaceObject>(std::move(object), site_);
}

void WmpPlayer::SetVisible(bool visible) {
  ShowWindow(ToHwnd(Handle()), visible ? SW_SHOWNA : SW_HIDE);
}

bool WmpPlayer::Visible() {
  // This reads the window style without calling Handle, so it neither activates nor remakes the
  // control; a dead window reads as hidden.
  return window_ && IsWindow(window_) &&
         (GetWindowLongPtrW(window_, GWL_STYLE) & WS_VISIBLE) != 0;
}

std::string WmpPlayer::ErrorText(HResult code) { return SystemErrorText(code); }

}  // namespace deskloop::win32
