/*
 * Implements the reference counting and the few OLE container calls that do more than return a
 * constant. The frame and the site each start with one reference and delete themselves when the
 * count reaches zero; the site creates the frame and releases its own reference in its destructor,
 * while GetWindowContext hands the control an extra one. position_ is given to the control as both
 * its place and its clip rectangle, and OnPosRectChange replaces it and passes it on to the
 * in-place object while one is set.
 */
#include "platform/win32/player/ole_site.h"

namespace deskloop::win32 {

// --- frame ---------------------------------------------------------------------

STDMETHODIMP InPlaceFrame::QueryInterface(REFIID riid, void** out) {
  // All the accepted interfaces are one object, so each is answered with the same pointer, and
  // each successful answer adds a reference.
  if (!out) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IOleWindow || riid == IID_IOleInPlaceUIWindow ||
      riid == IID_IOleInPlaceFrame) {
    *out = static_cast<IOleInPlaceFrame*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) InPlaceFrame::AddRef() { return ++refs_; }

STDMETHODIMP_(ULONG) InPlaceFrame::Release() {
  const ULONG n = --refs_;
  // Destructors are private, so a count falling to zero is the only way either object is
  // destroyed.
  if (n == 0) delete this;
  return n;
}

STDMETHODIMP InPlaceFrame::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = window_;
  return S_OK;
}

// --- site --------------------------------------------------------------------------

ControlSite::ControlSite(HWND window, const RECT& position)
    : window_(window), position_(position), frame_(new InPlaceFrame(window)) {}

// Drops the reference taken at construction; the control may still hold the frame through
// GetWindowContext's reference.
ControlSite::~ControlSite() { frame_->Release(); }

STDMETHODIMP ControlSite::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  // IUnknown is answered through the client site so that identity stays one pointer; the window
  // interfaces go through the windowless site's chain.
  if (riid == IID_IUnknown || riid == IID_IOleClientSite) {
    *out = static_cast<IOleClientSite*>(this);
  } else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite ||
             riid == IID_IOleInPlaceSiteEx || riid == IID_IOleInPlaceSiteWindowless) {
    *out = static_cast<IOleInPlaceSiteWindowless*>(this);
  } else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) ControlSite::AddRef() { return ++refs_; }

STDMETHODIMP_(ULONG) ControlSite::Release() {
  const ULONG n = --refs_;
  if (n == 0) delete this;
  return n;
}

STDMETHODIMP ControlSite::GetMoniker(DWORD, DWORD, IMoniker** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP ControlSite::GetContainer(IOleContainer** out) {
  if (out) *out = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP ControlSite::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = window_;
  return S_OK;
}

STDMETHODIMP ControlSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc,
                                           LPRECT position, LPRECT clip,
                                           LPOLEINPLACEFRAMEINFO info) {
  if (frame) {
    *frame = frame_;
    frame_->AddRef();
  }
  if (doc) *doc = nullptr;  // the frame is the document window too
  if (position) *position = position_;
  // Clip equals position, so the control is never clipped inside its own rectangle.
  if (clip) *clip = position_;
  if (info) {
    info->fMDIApp = FALSE;
    info->hwndFrame = window_;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
  }
  return S_OK;
}

STDMETHODIMP ControlSite::OnInPlaceDeactivate() {
  // Clearing inPlace_ keeps OnPosRectChange from calling an object that has left in-place
  // activity.
  inPlace_ = nullptr;
  return S_OK;
}

STDMETHODIMP ControlSite::OnPosRectChange(LPCRECT position) {
  // The control asks for another rectangle: the container grants it.
  if (!position) return E_POINTER;
  position_ = *position;
  // The same rectangle goes back as position and clip, as in GetWindowContext.
  if (inPlace_) inPlace_->SetObjectRects(&position_, &position_);
  return S_OK;
}

STDMETHODIMP ControlSite::OnInPlaceActivateEx(BOOL* noRedraw, DWORD) {
  // FALSE lets the control redraw itself on activation.
  if (noRedraw) *noRedraw = FALSE;
  return S_OK;
}

STDMETHODIMP ControlSite::OnInPlaceDeactivateEx(BOOL) { return OnInPlaceDeactivate(); }

}  // namespace deskloop::win32
