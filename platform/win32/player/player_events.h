// The event sink of the media player control: an IDispatch for the event
// interface {6BF52A51-394A-11D3-B153-00C04F79FAA6}. OpenStateChange (5001),
// PlayStateChange (5101) and MediaError (5821) go to the program's sink
// through CatchAndShow; the control is always told the event succeeded.
// The state argument is taken as VT_I4 or VT_UI4, by value or by
// reference. The other events are answered and ignored.
#pragma once

#include <oaidl.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

namespace deskloop {
class IApplication;
class IPlayerEvents;
class UnseenHold;
}  // namespace deskloop

namespace deskloop::win32 {

extern const IID kPlayerEventsIid;

class PlayerEventSink final : public IDispatch {
 public:
  PlayerEventSink(IApplication& app, IPlayerEvents& events) : app_(&app), events_(&events) {}
  // The play states the hold of an unseen picture causes go nowhere.
  void SetHold(const UnseenHold* hold) { hold_ = hold; }
  // Told after the program's handler each time an item is open (13), when
  // what the item holds can be asked.
  void SetOpened(std::function<void()> opened) { opened_ = std::move(opened); }
  // Events that arrive after this go nowhere.
  void Detach() {
    app_ = nullptr;
    events_ = nullptr;
    opened_ = nullptr;
  }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  // IDispatch
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO*, UINT*) override;

 private:
  ~PlayerEventSink() = default;
  std::atomic<ULONG> refs_{1};
  IApplication* app_;
  IPlayerEvents* events_;
  const UnseenHold* hold_ = nullptr;
  std::function<void()> opened_;
};

// The first argument of an event as a 32-bit integer, if it is one.
std::optional<std::int32_t> StateArgument(const DISPPARAMS* params);

}  // namespace deskloop::win32
