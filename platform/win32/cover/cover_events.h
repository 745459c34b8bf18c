// Follows whether any pixel of a window's picture can be seen on Windows,
// by events, and tells when that changes.
//
// Events: SetWinEventHook (out of context) for EVENT_SYSTEM_FOREGROUND,
// EVENT_OBJECT_LOCATIONCHANGE of top-level windows, EVENT_OBJECT_SHOW and
// HIDE, EVENT_OBJECT_REORDER of the desktop window (the top-level z-order
// changed with nothing moved), EVENT_SYSTEM_MINIMIZESTART and END,
// EVENT_OBJECT_CLOAKED and UNCLOAKED; WTSRegisterSessionNotification
// (wtsapi32, loaded by its full path) for lock and unlock;
// RegisterPowerSettingNotification(GUID_CONSOLE_DISPLAY_STATE) for the
// display off. Both notifications come to a hidden window of this object's
// own. The hooks, the window and wtsapi32 are set up at the loop's first
// idle pass after Watch, not before the program's window shows. An event
// only marks the table stale: it is worked out again (cover_windows.h) in
// the application's idle pass, once per pass of the message loop or of
// ProcessMessages, when the queue is empty, so a window dragged across the
// screen costs one look per pass.
// Unseen: the table says so, or the session is locked, or the display off.
//
// Implements: one watched picture per object. Lacks: nothing for the
// picture; a dimmed display counts as on.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "platform/win32/cover/cover_windows.h"

namespace deskloop::win32 {

class Win32Application;

class CoverEvents {
 public:
  using Changed = std::function<void(bool unseen)>;
  // app: whose message loop runs Update when its queue is empty.
  explicit CoverEvents(Win32Application& app, CoverProbe probe = {});
  ~CoverEvents();
  CoverEvents(const CoverEvents&) = delete;
  CoverEvents& operator=(const CoverEvents&) = delete;

  // Follows picture (another one replaces it); changed is told each time
  // the answer differs from the last one told, the first time only when
  // it is unseen.
  void Watch(HWND picture, Changed changed);
  void Unwatch();

  // The message loop's idle step: works the answer out again if an event
  // came since the last time.
  void Update();

  // For tests: the window the session and display notifications come to,
  // how often the table was worked out, and the answer last told.
  HWND NotifyWindow() const { return window_; }
  int Recomputes() const { return recomputes_; }
  bool Unseen() const { return unseen_; }

 private:
  static void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND w, LONG object, LONG child,
                                  DWORD, DWORD);
  static LRESULT CALLBACK WindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp);
  void MarkDirty();
  void Start();
  void Stop();

  Win32Application& app_;
  CoverProbe probe_;
  HWND picture_ = nullptr;
  Changed changed_;
  HWND window_ = nullptr;
  std::vector<HWINEVENTHOOK> hooks_;
  HMODULE wts_ = nullptr;
  bool sessionRegistered_ = false;
  HPOWERNOTIFY display_ = nullptr;
  bool dirty_ = false;
  bool locked_ = false;
  bool displayOff_ = false;
  bool unseen_ = false;
  int recomputes_ = 0;
};

}  // namespace deskloop::win32
