// The shell's windows watched through WinEvent hooks, for a wallpaper layer
// that comes late (Explorer can make it hundreds of milliseconds after
// 0x052C, above all at log-on) and for one that goes (a theme or display
// change, or "show desktop icons" toggled, remakes it without a restart).
//
// Implements: an out-of-context hook on the shell's process for windows
// made, destroyed or shown; after each, the caller is called back on this
// thread from the message loop, 50 ms later and again at 250 ms and 1 s, as
// the shell settles (it places a window after it has reported making it).
// Bounded: the hook goes after 10 s, found or not.
// Lacks: events of a shell that is not yet running (the shell's restart is
// announced by "TaskbarCreated" instead).
#pragma once

#include <windows.h>

#include <functional>

namespace deskloop::win32 {

// How long a missing layer is waited for.
inline constexpr UINT kLayerWaitMs = 10000;

class LayerWatch {
 public:
  LayerWatch() = default;
  LayerWatch(const LayerWatch&) = delete;
  LayerWatch& operator=(const LayerWatch&) = delete;
  ~LayerWatch();

  // Watches the process of shellWindow (bounded: for kLayerWaitMs at most)
  // and calls changed as above; also once soon after the start. A watch
  // already running is replaced.
  void Start(HWND shellWindow, bool bounded, std::function<void()> changed);
  void Stop();
  bool Active() const { return hook_ != nullptr; }
  bool Bounded() const { return deadline_ != 0; }

 private:
  static void CALLBACK OnEvent(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object,
                               LONG child, DWORD thread, DWORD time);
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD);
  void Settle();
  void Arm(UINT ms);

  HWINEVENTHOOK hook_ = nullptr;
  UINT_PTR deadline_ = 0;
  UINT_PTR settle_ = 0;
  int step_ = 0;  // of the settling calls still to come
  std::function<void()> changed_;
};

}  // namespace deskloop::win32
