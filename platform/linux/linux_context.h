// What the Linux platform's pieces share: the X display (Qt's own
// connection, so requests stay ordered with Qt's), the program's windows that
// take posted messages, the count of posted events not yet handled, and an
// optional tap through which tests and benchmarks watch the player's events.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"

class QObject;
struct _XDisplay;  // Xlib's Display, kept out of headers that meet Qt's

namespace deskloop {
class IApplication;
}

namespace deskloop::linux_platform {

class DesktopPicture;
class DesktopPath;
class CoverWatch;
class DesktopStacking;
class Guardian;

// One line per observable event: "url <path>", "play", "pause", "open 13",
// "state 3", "error", "post 8000", "message 8000", "mpv eof",
// "mpv restart", "mpv vo <the video output mpv chose>" (again at each change).
using EventTap = std::function<void(const std::string&)>;

struct LinuxContext {
  _XDisplay* display = nullptr;
  unsigned long root = 0;  // the root window
  IApplication* application = nullptr;

  // Windows of this program that PostMessageA can reach.
  std::map<Hwnd, QObject*> messageTargets;
  // Their display-change handlers (IForm::SetOnDisplayChange).
  std::map<Hwnd, std::function<void()>> displayChangeHandlers;
  // Posted events (messages, player wake-ups) not yet handled; the
  // application drains until this is 0.
  std::atomic<int> pendingPosted{0};
  // Windows that are hidden although X shows them (the player's picture
  // on the desktop): IsWindowVisible answers false for them and below.
  std::set<Hwnd> hiddenShown;
  // Keeps the picture on the desktop above the desktop windows.
  DesktopStacking* stacking = nullptr;
  // The picture on a Wayland desktop with the layer shell (wayland/), else
  // null: its frames are drawn by this program (mpv's vo=libmpv).
  DesktopPicture* picture = nullptr;
  // How the picture hidden on the desktop is shown in this session
  // (desktop_path.h), chosen once at start-up.
  DesktopPath* desktop = nullptr;
  // The desktop window path's own window, which the player's window goes
  // into on the desktop: it stands for the root (GetParent answers 0).
  unsigned long desktopWindow = 0;
  // Tells each player whether any pixel of its picture can be seen; none
  // when not followed.
  CoverWatch* cover = nullptr;
  // Told each change of the root's wallpaper, to undo it if the process dies.
  Guardian* guardian = nullptr;
  // The rectangle each player's window was last given, in its parent's
  // client coordinates: its X window may be cut to the part that is seen.
  std::map<Hwnd, Rect> playerRectangles;
  // Called after SetParent has moved a window, keyed by their owner.
  std::map<const void*, std::function<void(Hwnd)>> reparentListeners;
  // Called with one of the program's windows when it may count its client
  // coordinates in other device pixels (it went onto a screen of another
  // scale), keyed by their owner.
  std::map<const void*, std::function<void(Hwnd)>> scaleListeners;

  EventTap tap;
  // For tests and benchmarks, never set by the program: mpv options applied
  // after the player's own, and the player's window kept as large as its
  // whole rectangle (the reference for the picture drawn only where seen).
  std::vector<std::pair<std::string, std::string>> mpvOptions;
  bool wholeRectangleWindow = false;

  void Tap(const std::string& line) const {
    if (tap) tap(line);
  }
};

// How many device pixels (X's) one of window's client coordinates is: the
// program's own windows count in the form library's pixels, which Qt scales
// by the window's device pixel ratio (QT_SCALE_FACTOR, Xft.dpi, a screen's
// scale); any other window counts in X's own, 1 (qt_form.cpp).
double DevicePixelsPer(const LinuxContext& context, Hwnd window);

// Queues message for one of the program's windows (qt_form.cpp); false for
// any other window.
bool PostToProgramWindow(LinuxContext& context, Hwnd window, std::uint32_t message,
                         std::uintptr_t wParam, std::intptr_t lParam);

}  // namespace deskloop::linux_platform
