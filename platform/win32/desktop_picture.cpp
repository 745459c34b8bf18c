#include "platform/win32/desktop_picture.h"

#include <algorithm>

#include "desktop/window_lookup.h"
#include "platform/form_library.h"
#include "platform/win32/desktop_composition.h"
#include "platform/win32/wallpaper_layer.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_window_system.h"

namespace deskloop::win32 {

namespace {

HWND RealParent(HWND window) {
  HWND p = GetAncestor(window, GA_PARENT);
  return p == GetDesktopWindow() ? nullptr : p;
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
  void Enter(const WallpaperLayer& layer);
  void Leave();
  void ApplyRects();
  HWND LiveParent() const;

  DesktopPictures& owner_;
  std::unique_ptr<IPlayerControl> inner_;
  HWND window_ = nullptr;
  HWND container_ = nullptr;  // the control's first parent, the main window
  HWND parent_ = nullptr;     // what the program set
  HWND layer_ = nullptr;      // the real parent while in the wallpaper layer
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
    RepaintLayer(layer);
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
  if (!Place() && !wasInLayer) ::SetParent(window_, LiveParent());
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
  if (layer_ && (!IsWindow(layer_) || RealParent(window_) != layer_)) Leave();
  const bool wanted = !shown_ && onDesktop_ && DesktopIsComposed();
  if (!wanted) {
    if (layer_) Leave();
    return false;
  }
  if (layer_) return true;
  const std::optional<WallpaperLayer> layer = FindWallpaperLayer();
  if (!layer) return false;
  Enter(*layer);
  return true;
}

void KeptPicture::Enter(const WallpaperLayer& layer) {
  inner_->SetVisible(false);
  ::SetParent(window_, layer.parent);
  SetWindowPos(window_, layer.above ? layer.above : HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  layer_ = layer.parent;
  ApplyRects();
  inner_->SetVisible(true);
}

void KeptPicture::Leave() {
  const HWND layer = layer_;
  layer_ = nullptr;
  inner_->SetVisible(false);
  ::SetParent(window_, LiveParent());
  ApplyRects();
  // The program restored the wallpaper before taking the picture away, and
  // that set no change going to Explorer: its layer would keep the frame.
  RepaintLayer(layer);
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
  if (layer_) {
    // The layer spans the virtual screen, which may start left of or above
    // the program's parent. A parent gone with its shell: its successor.
    const HWND from = !parent_ || IsWindow(parent_) ? parent_ : DesktopWindowNow();
    MapWindowPoints(from, layer_, reinterpret_cast<POINT*>(r), 4);
  }
  return object.SetObjectRects({r[0].left, r[0].top, r[0].right, r[0].bottom},
                               {r[1].left, r[1].top, r[1].right, r[1].bottom});
}

// --- the registry ------------------------------------------------------------------

std::unique_ptr<IPlayerControl> DesktopPictures::Keep(std::unique_ptr<IPlayerControl> control,
                                                      IForm& form) {
  // Explorer sends this to every top-level window once its taskbar, and so
  // its desktop, is up again.
  static const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
  if (taskbarCreated) form.SetMessageHandler(taskbarCreated, [this] { ShellStarted(); });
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
