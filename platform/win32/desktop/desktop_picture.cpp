#include "platform/win32/desktop/desktop_picture.h"

#include <algorithm>

#include "desktop/window_lookup.h"
#include "platform/form_library.h"
#include "platform/win32/desktop/desktop_composition.h"
#include "platform/win32/desktop/layer_watch.h"
#include "platform/win32/desktop/picture_holder.h"
#include "platform/win32/desktop/primary_monitor.h"
#include "platform/win32/desktop/wallpaper_layer.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/desktop/win32_window_system.h"

namespace deskloop::win32 {

namespace {

bool OfAnotherProcess(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid != GetCurrentProcessId();
}

// SetParent's answer of null is also a top-level window's previous parent
// on some systems, hence the last error.
bool Reparent(HWND window, HWND parent) {
  SetLastError(0);
  return ::SetParent(window, parent) || GetLastError() == 0;
}

HWND RealParent(HWND window) {
  HWND p = GetAncestor(window, GA_PARENT);
  return p == GetDesktopWindow() ? nullptr : p;
}

// Run as administrator, the program's windows get nothing from Explorer's
// lower integrity level unless let through. Looked up: Windows 7 and later
// only, and the program imports nothing that XP lacks.
void AllowFromExplorer(HWND window, UINT message) {
  using Filter = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
  static const Filter filter = [] {
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<Filter>(
                        reinterpret_cast<void*>(GetProcAddress(user32, "ChangeWindowMessageFilterEx")))
                  : nullptr;
  }();
  constexpr DWORD kAllow = 1;  // MSGFLT_ALLOW
  if (filter && window) filter(window, message, kAllow, nullptr);
}

// What the program's own lookup answers now.
HWND DesktopWindowNow() {
  Win32WindowSystem plain;
  return ToHwnd(FindDesktopWindow(plain));
}

}  // namespace

class KeptPicture final : public IPlayerControl {
 public:
  KeptPicture(DesktopPictures& owner, std::unique_ptr<IPlayerControl> inner)
      : owner_(owner), inner_(std::move(inner)) {
    owner_.pictures_.push_back(this);
  }
  ~KeptPicture() override;

  HResult PutURL(const char16_t* url) override { return inner_->PutURL(url); }
  HResult GetPlayState(std::int32_t* state) override { return inner_->GetPlayState(state); }
  HResult Play() override { return inner_->Play(); }
  HResult Pause() override { return inner_->Pause(); }
  HResult GetCurrentMedia(std::unique_ptr<IMediaItem>* item) override {
    return inner_->GetCurrentMedia(item);
  }
  std::unique_ptr<IInPlaceObject> QueryInPlaceObject() override;
  Hwnd Handle() override;
  void SetVisible(bool visible) override;
  bool Visible() override { return layer_ ? false : inner_->Visible(); }
  std::string ErrorText(HResult code) override { return inner_->ErrorText(code); }

  HWND Window() const { return window_; }
  HWND Parent() const { return parent_; }
  bool InLayer() const { return layer_ != nullptr; }
  HWND SetParent(HWND parent);
  void ShellStarted();

  // The program's rectangles, kept in its parent's coordinates, given to
  // the control in its real parent's.
  HResult PassRects(IInPlaceObject& object, const Rect& position, const Rect& clip);

 private:
  void Adopt(HWND window);
  bool Place();
  bool Enter(const WallpaperLayer& layer);
  void Leave();
  void ApplyRects();
  HWND LiveParent() const;
  bool Wanted() const;
  void ShellChanged();
  // What went into the layer: the holder, or the control's window itself.
  HWND Entered() const { return holder_ ? holder_ : window_; }
  bool StillInLayer() const;
  void DropHolder();
  // The window in the layer cut to region (its own coordinates), or whole.
  void CutTo(const RECT* region);

  DesktopPictures& owner_;
  std::unique_ptr<IPlayerControl> inner_;
  HWND window_ = nullptr;
  HWND container_ = nullptr;  // the control's first parent, the main window
  HWND parent_ = nullptr;     // what the program set
  HWND layer_ = nullptr;      // the real parent while in the wallpaper layer
  bool layered_ = false;      // made a layered child to enter Progman (24H2)
  HWND holder_ = nullptr;     // 24H2: ours, layered, for a window that refuses it
  HWND hidden_ = nullptr;     // Windows 7: the WorkerW hidden, to show again
  HWND watched_ = nullptr;    // the shell's window whose end ends the layer
  HWND cut_ = nullptr;        // the window given a region, cut to the primary monitor
  LayerWatch watch_;
  bool shown_ = true;
  bool onDesktop_ = false;
  bool hasRects_ = false;
  Rect position_{}, clip_{};
};

namespace {

class LayerInPlaceObject final : public IInPlaceObject {
 public:
  LayerInPlaceObject(KeptPicture& picture, std::unique_ptr<IInPlaceObject> inner)
      : picture_(picture), inner_(std::move(inner)) {}
  HResult SetObjectRects(const Rect& position, const Rect& clip) override {
    return picture_.PassRects(*inner_, position, clip);
  }

 private:
  KeptPicture& picture_;
  std::unique_ptr<IInPlaceObject> inner_;
};

}  // namespace

KeptPicture::~KeptPicture() {
  auto& all = owner_.pictures_;
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  if (layer_ && window_ && IsWindow(window_)) {
    // Closing with the picture on the desktop: the control's window goes
    // with the control, and the layer must not keep its last frame.
    const HWND layer = layer_;
    ShowWindow(window_, SW_HIDE);
    inner_.reset();
    DropHolder();
    if (hidden_ && IsWindow(hidden_)) ShowWindow(hidden_, SW_SHOWNA);
    ClearLastFrame(layer, layered_);
  }
}

Hwnd KeptPicture::Handle() {
  const HWND window = ToHwnd(inner_->Handle());
  if (window != window_) Adopt(window);
  return FromHwnd(window);
}

void KeptPicture::Adopt(HWND window) {
  const bool first = !window_;
  window_ = window;
  if (first) {
    container_ = RealParent(window);
    parent_ = container_;
    shown_ = (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0;
    return;
  }
  // The control made a new window, the old one having gone with the shell's
  // windows: it takes the place the program gave the old one.
  layer_ = nullptr;
  layered_ = false;
  DropHolder();
  if (hidden_ && IsWindow(hidden_)) ShowWindow(hidden_, SW_SHOWNA);
  hidden_ = nullptr;
  if (!shown_) inner_->SetVisible(false);
  if (!Place()) {
    ::SetParent(window_, LiveParent());
    ApplyRects();
  }
}

std::unique_ptr<IInPlaceObject> KeptPicture::QueryInPlaceObject() {
  Handle();
  std::unique_ptr<IInPlaceObject> object = inner_->QueryInPlaceObject();
  if (!object) return nullptr;
  return std::make_unique<LayerInPlaceObject>(*this, std::move(object));
}

void KeptPicture::SetVisible(bool visible) {
  Handle();
  shown_ = visible;
  if (!Place()) inner_->SetVisible(visible);
}

HWND KeptPicture::SetParent(HWND parent) {
  const HWND previous = parent_;
  parent_ = parent;
  onDesktop_ = !parent || parent == DesktopWindowNow();
  const bool wasInLayer = layer_ != nullptr;
  if (!Place() && !wasInLayer) {
    const HWND to = LiveParent();
    // Hidden before it goes into the shell's window: shown there, it would
    // cover the icons until the program hides it, a round trip later.
    if (to && OfAnotherProcess(to) && IsWindowVisible(window_)) inner_->SetVisible(false);
    ::SetParent(window_, to);
  }
  return previous;
}

void KeptPicture::ShellStarted() {
  if (!window_) return;  // never made, so never on the desktop
  Handle();              // made again if it went with the old shell
  Place();
}

bool KeptPicture::Place() {
  // A layer that went with its shell leaves an orphan behind (Wine) or
  // nothing (Windows; Handle has made a new window then).
  if (layer_ && !StillInLayer()) Leave();
  if (!Wanted()) {
    watch_.Stop();
    if (layer_) Leave();
    return false;
  }
  if (layer_) return true;
  const std::optional<WallpaperLayer> layer = FindWallpaperLayer();
  if (layer && Enter(*layer)) return true;
  // Not there yet: the shell's new windows are watched for it, for a while.
  const HWND progman = FindWindowW(L"Progman", nullptr);
  if (progman && !watch_.Bounded()) watch_.Start(progman, true, [this] { ShellChanged(); });
  return false;
}

bool KeptPicture::Wanted() const { return !shown_ && onDesktop_ && DesktopIsComposed(); }

void KeptPicture::ShellChanged() {
  if (!window_ || !Wanted()) return;
  // A child's destruction with its parent of another thread is a message
  // sent to this one: handled here, before the window is asked after.
  MSG pending;
  PeekMessageW(&pending, nullptr, 0, 0, PM_NOREMOVE);
  const HWND before = window_;
  Handle();  // made again by the control if it went with the layer
  if (window_ != before) return;  // and placed already
  // Only looked for: asked again at each of the shell's windows, the shell
  // would make more.
  const std::optional<WallpaperLayer> now = FindWallpaperLayer(false);
  if (!layer_) {
    if (now) Enter(*now);
    return;
  }
  const bool gone = !StillInLayer() || (watched_ && !IsWindow(watched_));
  if (gone) {
    // Into the next layer, or hidden and awaiting one.
    Leave();
    Place();
  } else if (layered_ && now && now->parent == layer_) {
    // 24H2: a new WorkerW may have gone above the picture.
    if (GetWindow(Entered(), GW_HWNDPREV) != now->above)
      SetWindowPos(Entered(), now->above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    KeepWorkerLast(*now);
    watched_ = now->worker;
  }
}

bool KeptPicture::Enter(const WallpaperLayer& layer) {
  inner_->SetVisible(false);
  // 24H2: layered, with its alpha, before it enters; or it shows nothing.
  // A control window that refuses the style enters in a holder that has it.
  if (layer.worker && !MakeLayeredChild(window_)) {
    MakePlainChild(window_);
    holder_ = MakePictureHolder(container_ && IsWindow(container_) ? container_ : nullptr);
    if (!holder_ || !Reparent(window_, holder_)) {
      ::SetParent(window_, LiveParent());
      DropHolder();
      return false;
    }
  }
  if (!Reparent(Entered(), layer.parent)) {
    // Hidden where it is, as the program left it; the next placement tries
    // again.
    if (holder_) ::SetParent(window_, LiveParent());
    DropHolder();
    if (layer.worker) MakePlainChild(window_);
    return false;
  }
  layered_ = layer.worker != nullptr;
  if (layer.hide && IsWindowVisible(layer.hide)) {
    ShowWindow(layer.hide, SW_HIDE);
    hidden_ = layer.hide;
  }
  SetWindowPos(Entered(), layer.above ? layer.above : HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  KeepWorkerLast(layer);
  layer_ = layer.parent;
  // 24H2: Progman stays, its WorkerW is what goes; Windows 7: the WorkerW
  // hidden, whose successor would cover the picture; classic: the layer.
  watched_ = layer.worker ? layer.worker : layer.hide ? layer.hide : layer.parent;
  watch_.Start(layer.parent, false, [this] { ShellChanged(); });
  ApplyRects();
  if (holder_) ShowWindow(holder_, SW_SHOWNA);
  inner_->SetVisible(true);
  return true;
}

bool KeptPicture::StillInLayer() const {
  return IsWindow(layer_) && RealParent(Entered()) == layer_ &&
         (!holder_ || RealParent(window_) == holder_);
}

void KeptPicture::DropHolder() {
  if (holder_ && IsWindow(holder_)) DestroyWindow(holder_);
  holder_ = nullptr;
}

void KeptPicture::Leave() {
  const HWND layer = layer_;
  layer_ = nullptr;
  watched_ = nullptr;
  watch_.Stop();
  inner_->SetVisible(false);
  ::SetParent(window_, LiveParent());
  CutTo(nullptr);
  DropHolder();
  const bool inProgman = layered_;
  if (layered_) {
    MakePlainChild(window_);
    layered_ = false;
  }
  if (hidden_) {
    if (IsWindow(hidden_)) ShowWindow(hidden_, SW_SHOWNA);
    hidden_ = nullptr;
  }
  ApplyRects();
  // The program restored the wallpaper before taking the picture away, and
  // that set no change going to Explorer: its layer would keep the frame.
  ClearLastFrame(layer, inProgman);
}

HWND KeptPicture::LiveParent() const {
  if (!parent_ || IsWindow(parent_)) return parent_;
  return container_ && IsWindow(container_) ? container_ : nullptr;
}

void KeptPicture::ApplyRects() {
  if (!hasRects_) return;
  if (std::unique_ptr<IInPlaceObject> object = inner_->QueryInPlaceObject())
    PassRects(*object, position_, clip_);
}

HResult KeptPicture::PassRects(IInPlaceObject& object, const Rect& position, const Rect& clip) {
  position_ = position;
  clip_ = clip;
  hasRects_ = true;
  RECT r[2] = {{position.left, position.top, position.right, position.bottom},
               {clip.left, clip.top, clip.right, clip.bottom}};
  if (!layer_)
    return object.SetObjectRects(position, clip);
  // The layer spans the virtual screen, which may start left of or above
  // the program's parent. A parent gone with its shell: its successor.
  const HWND from = !parent_ || IsWindow(parent_) ? parent_ : DesktopWindowNow();
  MapWindowPoints(from, layer_, reinterpret_cast<POINT*>(r), 4);
  // What shows is cut to the primary monitor: the picture overhangs its
  // work area, and the layer holds the other monitors too. The control is
  // told so through its clipping rectangle, and the window in the layer
  // gets that region itself, for a control that does not cut itself.
  if (const std::optional<RECT> primary = PrimaryMonitorRect()) {
    RECT monitor = *primary;
    MapWindowPoints(nullptr, layer_, reinterpret_cast<POINT*>(&monitor), 2);
    RECT cut{};
    IntersectRect(&cut, &r[1], &monitor);
    r[1] = cut;
  }
  POINT at{r[0].left, r[0].top};
  if (holder_) {
    // The holder takes the picture's place; the control fills it.
    SetWindowPos(holder_, nullptr, at.x, at.y, r[0].right - r[0].left, r[0].bottom - r[0].top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    OffsetRect(&r[0], -at.x, -at.y);
    OffsetRect(&r[1], -at.x, -at.y);
    at = {0, 0};
  }
  const HResult hr = object.SetObjectRects({r[0].left, r[0].top, r[0].right, r[0].bottom},
                                           {r[1].left, r[1].top, r[1].right, r[1].bottom});
  // After the control's own handling, which may set or clear a region.
  RECT region = r[1];
  OffsetRect(&region, -at.x, -at.y);
  const RECT whole{0, 0, r[0].right - r[0].left, r[0].bottom - r[0].top};
  RECT inside{};
  IntersectRect(&inside, &region, &whole);
  CutTo(EqualRect(&inside, &whole) ? nullptr : &inside);
  return hr;
}

void KeptPicture::CutTo(const RECT* region) {
  const HWND target = layer_ ? Entered() : nullptr;
  if (cut_ && (cut_ != target || !region) && IsWindow(cut_)) SetWindowRgn(cut_, nullptr, TRUE);
  cut_ = nullptr;
  if (!region || !target) return;
  // The system owns the region once it is set.
  if (HRGN rgn = CreateRectRgnIndirect(region)) {
    if (SetWindowRgn(target, rgn, TRUE)) cut_ = target;
    else DeleteObject(rgn);
  }
}

// --- the registry ------------------------------------------------------------------

std::unique_ptr<IPlayerControl> DesktopPictures::Keep(std::unique_ptr<IPlayerControl> control,
                                                      IForm& form) {
  // Explorer sends this to every top-level window once its taskbar, and so
  // its desktop, is up again.
  static const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
  if (taskbarCreated) {
    form.SetMessageHandler(taskbarCreated, [this] { ShellStarted(); });
    AllowFromExplorer(ToHwnd(form.Handle()), taskbarCreated);
  }
  return std::make_unique<KeptPicture>(*this, std::move(control));
}

KeptPicture* DesktopPictures::Find(HWND window) const {
  if (!window) return nullptr;
  for (KeptPicture* p : pictures_)
    if (p->Window() == window) return p;
  return nullptr;
}

bool DesktopPictures::ParentOf(HWND window, HWND* parent) const {
  KeptPicture* p = Find(window);
  if (p) *parent = p->Parent();
  return p != nullptr;
}

bool DesktopPictures::VisibleOf(HWND window, bool* visible) const {
  KeptPicture* p = Find(window);
  if (!p || !p->InLayer()) return false;
  *visible = false;
  return true;
}

bool DesktopPictures::SetParentOf(HWND window, HWND parent, HWND* previous) {
  KeptPicture* p = Find(window);
  if (p) *previous = p->SetParent(parent);
  return p != nullptr;
}

void DesktopPictures::ShellStarted() {
  const std::vector<KeptPicture*> all = pictures_;
  for (KeptPicture* p : all) p->ShellStarted();
}

}  // namespace deskloop::win32
