/*
 * Turns the media player control's dispatch events into calls on the program's IPlayerEvents. The
 * control calls Invoke with a DISPID, StateArgument reads the event's integer argument, and each
 * handler runs inside CatchAndShow. On an open-state event the opened_ callback runs after the
 * handler, and play states the hold claims are dropped. The sink lives by its COM reference count,
 * which starts at 1, and once Detach has cleared its pointers, events are still answered but no
 * longer forwarded.
 */
#include "platform/win32/player/player_events.h"

#include "platform/application.h"
#include "platform/player_control.h"
#include "platform/shared/unseen_hold.h"

namespace deskloop::win32 {

// DIID__WMPOCXEvents
const IID kPlayerEventsIid = {0x6BF52A51, 0x394A, 0x11D3,
                              {0xB1, 0x53, 0x00, 0xC0, 0x4F, 0x79, 0xFA, 0xA6}};

namespace {
// Dispatch ids of the three forwarded events; Invoke answers any other id with S_OK and does
// nothing.
constexpr DISPID kOpenStateChange = 5001;
constexpr DISPID kPlayStateChange = 5101;
constexpr DISPID kMediaError = 5821;
constexpr std::int32_t kMediaOpen = 13;
}  // namespace

std::optional<std::int32_t> StateArgument(const DISPPARAMS* params) {
  // A missing parameter block, no argument or no array gives nullopt, and Invoke then forwards
  // nothing for that event.
  if (!params || params->cArgs < 1 || !params->rgvarg) return std::nullopt;
  // Arguments come last to first: the only one is at the end.
  const VARIANT& v = params->rgvarg[params->cArgs - 1];
  switch (v.vt) {
    case VT_I4: return static_cast<std::int32_t>(v.lVal);
    case VT_UI4: return static_cast<std::int32_t>(v.ulVal);
    case VT_INT: return static_cast<std::int32_t>(v.intVal);
    case VT_UINT: return static_cast<std::int32_t>(v.uintVal);
    // By-reference forms are read through their pointer; a null pointer falls through to nullopt.
    case VT_I4 | VT_BYREF:
      if (v.plVal) return static_cast<std::int32_t>(*v.plVal);
      break;
    case VT_UI4 | VT_BYREF:
      if (v.pulVal) return static_cast<std::int32_t>(*v.pulVal);
      break;
    default: break;
  }
  return std::nullopt;
}

STDMETHODIMP PlayerEventSink::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  // All three IIDs hand out the same IDispatch pointer, so the connection point can ask for the
  // event interface by its own IID.
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == kPlayerEventsIid) {
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) PlayerEventSink::AddRef() { return ++refs_; }

STDMETHODIMP_(ULONG) PlayerEventSink::Release() {
  // The count is atomic, so each caller sees its own result; the last Release deletes the sink,
  // which is why its destructor is private.
  const ULONG n = --refs_;
  if (n == 0) delete this;
  return n;
}

// No type information is offered: callers must use the DISPIDs directly, since GetIDsOfNames
// refuses names.
STDMETHODIMP PlayerEventSink::GetTypeInfoCount(UINT* count) {
  if (count) *count = 0;
  return S_OK;
}

STDMETHODIMP PlayerEventSink::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP PlayerEventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
  return E_NOTIMPL;
}

STDMETHODIMP PlayerEventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO*, UINT*) {
  // The result is initialised even when the event is dropped.
  if (result) VariantInit(result);
  // Both pointers are null after Detach, so a late event is answered with S_OK and goes nowhere.
  if (!app_ || !events_) return S_OK;
  // Held for the call: the handler may release the player, and so this.
  AddRef();
  IPlayerEvents& events = *events_;
  switch (id) {
    case kOpenStateChange:
      if (const auto s = StateArgument(params)) {
        CatchAndShow(*app_, [&] { events.OnOpenStateChange(*s); });
        // The handler may have detached this.
        if (*s == kMediaOpen && opened_ && app_) CatchAndShow(*app_, opened_);
      }
      break;
    case kPlayStateChange:
      // A play state the hold claims never reaches the program's handler.
      if (const auto s = StateArgument(params); s && !(hold_ && hold_->Swallows(*s)))
        CatchAndShow(*app_, [&] { events.OnPlayStateChange(*s); });
      break;
    case kMediaError:
      CatchAndShow(*app_, [&] { events.OnMediaError(); });
      break;
    default:
      break;
  }
  // This matches the AddRef above and may delete this, so nothing here touches a member
  // afterwards.
  Release();
  return S_OK;
}

}  // namespace deskloop::win32
