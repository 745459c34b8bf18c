// Keeps the player's picture on the desktop directly above the desktop
// windows (desktop_windows.h) and below every other window, or at the
// bottom where there is no desktop window.
//
// It follows the desktop program starting, restarting and being restacked
// by the window manager through the root window's substructure events, read
// on a connection of its own (so that Qt's root event mask and handling stay
// as they are) whenever its socket has data: no timer. The same connection
// tells when the screen's size or the work area changes.
//
// Implements: Keep/Release of windows on the root, restacking on map,
// unmap, destroy, reparent, circulate and on restacks next to the desktop
// window; another client that keeps a window of its own directly above the
// desktop window is answered a few times, then left there, below the kept
// windows rather than fought over. Lacks: a stacking order for kept
// windows among themselves, and
// desktop windows whose type appears only after they are mapped.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>

struct _XDisplay;
class QSocketNotifier;

namespace deskloop::linux_platform {

class DesktopStacking {
 public:
  // displayName: the display the program's windows are on.
  explicit DesktopStacking(const char* displayName);
  ~DesktopStacking();
  DesktopStacking(const DesktopStacking&) = delete;
  DesktopStacking& operator=(const DesktopStacking&) = delete;

  // Keeps window (a child of the root window) above the desktop windows
  // from now on; a window with another parent goes to the bottom of its
  // siblings. False when this has no connection of its own to do it on.
  bool Keep(unsigned long window);
  void Release(unsigned long window);
  // The desktop window the kept windows lie directly above, 0 for none.
  unsigned long DesktopWindow() const { return desktop_; }
  // Called after the screen's size or its monitors (RandR, the root's
  // configure notify) or the work area (_NET_WORKAREA,
  // _NET_CURRENT_DESKTOP) have changed.
  void OnAreaChanged(std::function<void()> listener) { onAreaChanged_ = std::move(listener); }

 private:
  void Follow();
  bool Restack();
  // Whether event may have moved a kept window out of place; the other
  // client's window that caused it goes into causes.
  bool Matters(const void* event, std::chrono::steady_clock::time_point now,
               std::set<unsigned long>& causes);
  bool AreaChanged(const void* event) const;

  static constexpr int kRoundsPerCall = 8;
  static constexpr int kAnswersPerWindow = 4;
  static constexpr std::chrono::seconds kQuiet{1};
  struct Answered {
    int count = 0;
    std::chrono::steady_clock::time_point last;
  };

  _XDisplay* display_ = nullptr;
  unsigned long root_ = 0;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::set<unsigned long> kept_;
  unsigned long desktop_ = 0;
  std::map<unsigned long, Answered> answered_;  // other clients' windows
  int randrEvent_ = 0;  // RandR's first event code, 0 without RandR
  unsigned long workArea_ = 0, currentDesktop_ = 0;
  std::function<void()> onAreaChanged_;
};

}  // namespace deskloop::linux_platform
