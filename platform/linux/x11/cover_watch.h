// Follows whether any pixel of a player's picture can be seen, by X events
// alone: no timer, and no round trip for an event that carries what changed.
//
// On a connection of its own it keeps the root's children (the top-level
// windows and window manager frames) in stacking order with their
// rectangles, from the root's create, destroy, map, unmap, configure,
// reparent and circulate notifications, and takes the screen saver
// extension's notify. A picture is unseen when its top-level is unmapped
// (the main window minimised), when the screen saver is on, or when the
// opaque windows above its top-level leave no pixel of it uncovered
// (cover_region.h). A picture whose window lies on the root itself is the
// desktop's: only its part inside the primary monitor's work area counts,
// as on Windows, so that a panel that does not count as cover (translucent,
// override-redirect) leaves it unseen behind a window that fills the work
// area. The work area is asked of the platform once a desktop's picture
// needs it and again after each change of it, never per event. Cover is a
// mapped InputOutput window of a depth below 32 that has no bounding shape
// and no _NET_WM_WINDOW_OPACITY below opaque, and whose client the window
// manager does not mark _NET_WM_STATE_HIDDEN (a manager that keeps a
// minimised window's frame mapped, for its thumbnails, draws nothing of
// it); an override-redirect window (a tooltip, a menu, a notification, a
// locker) counts only when it covers the whole picture by itself. Elsewhere
// than on the desktop the picture counts on each RandR monitor it lies on,
// as on Windows: its part on each must be covered, and a part that lies on
// no monitor (a gap between monitors of different sizes) is seen by no one.
// The screen's size comes with the root's own configure notify, which also
// comes when a RandR monitor is set or deleted; RandR's notifies tell of a
// CRTC or output changed within the same size. The monitors, which no
// event carries, are asked once after each such change, when a picture
// needs them. _NET_ACTIVE_WINDOW on the root is taken as a cue to work the
// picture out again and nothing more: activation by itself moves no
// window, and the raise that goes with it comes as a configure notify.
//
// Bursts (a window dragged across the screen) are taken whole: each time
// the socket has data every queued event is read, and the picture is
// worked out once after that, in a posted call on the Qt loop.
//
// Implements: the cover of pictures whose window lies anywhere below the
// root, each told when its state changes. Lacks: DPMS (no event for it
// here: see docs/linux.md), monitors on servers below RandR 1.5 (the
// screen counts there), a shape set after a window was mapped until it
// is mapped again, windows left mapped on another virtual desktop, and
// compositors that draw windows elsewhere than X places them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/types.h"

struct xcb_connection_t;
class QSocketNotifier;

namespace deskloop::linux_platform {

class CoverWatch {
 public:
  explicit CoverWatch(const char* displayName);
  ~CoverWatch();
  CoverWatch(const CoverWatch&) = delete;
  CoverWatch& operator=(const CoverWatch&) = delete;

  // told(unseen) on each change of whether window's picture can be seen,
  // first once the picture is worked out; never from within this call.
  void Watch(unsigned long window, std::function<void(bool unseen)> told);
  void Unwatch(unsigned long window);
  // Where the work area is asked: the platform's own, in root coordinates
  // (work_area.h); empty when unknown, and then the screen counts.
  void WorkAreaFrom(std::function<Rect()> area);
  // After the work area or the screen changed: asked again when next needed.
  void WorkAreaChanged();

 private:
  struct TopLevel {
    unsigned long id = 0;
    Rect rect{};  // border included
    bool mapped = false;
    bool overrideRedirect = false;
    bool opaque = false;  // what only a look tells; valid once looked
    bool looked = false;
    unsigned long client = 0;  // the managed window it holds (WM_STATE); 0 none
    bool searched = false;     // client looked for
    bool hidden = false;       // the client's _NET_WM_STATE_HIDDEN
  };
  struct Picture {
    std::function<void(bool)> told;
    std::vector<unsigned long> chain;  // the window, its ancestors below the root
    Rect rect{};                       // the part its ancestors let show, root coordinates
                                     // (the screen's edge not yet applied)
    bool shown = false;                // every ancestor mapped
    bool onTheDesktop = false;         // the window lies on the root itself
    bool traced = false;
    int unseen = -1;                   // last told; -1 never
  };

  void Read();
  void Take(const void* event);
  void Later();
  void Settle();
  void Look();
  void LookClients(const std::vector<unsigned long>& ids);  // cover_clients.cpp
  void Trace(Picture& p, unsigned long window);
  void ScreenChanged(const void* event);
  std::vector<Rect> Shown();  // the monitors on the screen, else the screen
  bool Unseen(const Picture& p, const std::vector<Rect>& shown) const;
  std::vector<TopLevel>::iterator Find(unsigned long id);
  void Restack(unsigned long id, unsigned long above, bool onTop);

  xcb_connection_t* c_ = nullptr;
  unsigned long root_ = 0;
  Rect screen_{};
  std::function<Rect()> workAreaFrom_;
  Rect workArea_{};
  bool workAreaKnown_ = false;  // workArea_ asked since the last change
  std::unique_ptr<QSocketNotifier> notifier_;
  std::vector<TopLevel> stack_;  // bottom to top
  std::map<unsigned long, Picture> pictures_;
  std::vector<Rect> monitors_;   // RandR's, as last asked
  bool monitorsKnown_ = false;   // asked since the last screen change
  std::uint8_t randrEvent_ = 0;  // 0: no RandR 1.5
  std::uint8_t saverEvent_ = 0;  // 0: no screen saver extension
  std::uint8_t shapeOpcode_ = 0;
  unsigned long opacityAtom_ = 0;
  unsigned long wmStateAtom_ = 0;
  unsigned long netStateAtom_ = 0;
  unsigned long hiddenAtom_ = 0;
  bool saverOn_ = false;
  bool posted_ = false;
  bool chainsMoved_ = false;
  std::set<unsigned long> chained_;  // every window of every chain
};

}  // namespace deskloop::linux_platform
