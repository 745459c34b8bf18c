// The player's picture kept on a composed desktop, the counterpart of the
// colour-keyed overlay that such desktops lack.
//
// While the program has the player's window hidden and its parent is the
// desktop's icon window (whatever the desktop lookup returns) or the
// desktop (0), the real window is shown in the desktop's wallpaper layer,
// behind the icons. The program sees nothing of it: the window system
// answers the parent that it set and "hidden", and the in-place rectangles
// it gives are in that parent's client coordinates, mapped here into the
// layer's. Showing the window or giving it another parent takes the picture
// out of the layer, which is then repainted.
//
// Implements: the player wrapper (every call passed on), the window
// system's answers for its window, each layout's form (24H2: a layered
// child of Progman; Windows 7 with Aero: in Progman behind the hidden
// WorkerW), a layer that comes late or is made again (layer_watch.h), no
// flash of the shown window in the shell's, and the shell's restart: at
// "TaskbarCreated" (let through UIPI) a control window that went down with
// the old shell is made again by the control, one left orphaned is taken
// back, and either goes behind the new icons.
// A control window that refuses 24H2's layered style enters in a layered
// holder of the program's own (picture_holder.h). What shows of the picture
// in the layer, which spans every monitor, is cut to the primary monitor
// (primary_monitor.h): the control's clipping rectangle and the region of
// the window in the layer.
// Lacks: desktops without composition and shells with no known layout (the
// window stays hidden there, as the program left it); an orphan stays where
// the system left it until the shell announces itself.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "platform/player_control.h"

namespace deskloop {
class IApplication;
class IForm;
}  // namespace deskloop

namespace deskloop::win32 {

class KeptPicture;

class DesktopPictures {
 public:
  DesktopPictures() = default;
  DesktopPictures(const DesktopPictures&) = delete;
  DesktopPictures& operator=(const DesktopPictures&) = delete;

  // control: the player just made in form; the result takes its place.
  std::unique_ptr<IPlayerControl> Keep(std::unique_ptr<IPlayerControl> control, IForm& form);

  // The window system's calls for a player's window; false: not one.
  bool ParentOf(HWND window, HWND* parent) const;
  bool VisibleOf(HWND window, bool* visible) const;
  bool SetParentOf(HWND window, HWND parent, HWND* previous);

  // A new shell has announced itself.
  void ShellStarted();

 private:
  friend class KeptPicture;
  KeptPicture* Find(HWND window) const;
  std::vector<KeptPicture*> pictures_;
};

}  // namespace deskloop::win32
