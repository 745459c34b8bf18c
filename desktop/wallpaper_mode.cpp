// The wallpaper mode: after each opened item and each click of the box, the
// player goes onto the desktop or back into the window.
#include <cstdint>

#include "app/checked_arith.h"
#include "app/form1.h"
#include "app/player_placement.h"
#include "desktop/video_geometry.h"
#include "desktop/window_lookup.h"

namespace deskloop {

namespace {
constexpr std::int32_t kMediaOpen = 13;
}  // namespace

void TForm1::WindowsMediaPlayer1OpenStateChange(std::int32_t NewState) {
  if (NewState != kMediaOpen) return;
  FFailedInRow = 0;
  FVideoWidth = WindowsMediaPlayer1->CurrentImageSourceWidth();
  FVideoHeight = WindowsMediaPlayer1->CurrentImageSourceHeight();
  FHasVideo = FVideoWidth > 0 && FVideoHeight > 0;
  if (CheckBox1->OnClick) CheckBox1->OnClick();
}

void TForm1::CheckBox1Click() {
  if (FHasVideo && CheckBox1->Checked())
    DesktopBranch();
  else
    WindowBranch();
}

void TForm1::WMDisplayChange() {
  // The picture on the desktop covers the primary monitor's work area as it
  // was when placed: after another primary, a monitor added or gone, or a
  // work area that moved, it is placed again as a click of the box places
  // it. In the window the display does not concern it.
  if (platform().windows.GetParent(WindowsMediaPlayer1->Handle()) == Handle()) return;
  CheckBox1Click();
}

void TForm1::DesktopBranch() {
  BlankDesktop();
  IWindowSystem& windows = platform().windows;
  const Hwnd desktop = FindDesktopWindow(windows);
  windows.SetParent(WindowsMediaPlayer1->Handle(), desktop);
  WindowsMediaPlayer1->SetVisible(false);
  Rect area;
  platform().desktop.GetWorkArea(&area);
  const std::int32_t waw = CheckedSub(area.right, area.left);
  const std::int32_t wah = CheckedSub(area.bottom, area.top);
  const Bounds b = DesktopVideoBounds(FVideoWidth, FVideoHeight, waw, wah);
  // The icon window's client origin is the virtual screen's top-left, which
  // is not the work area's with a monitor left of or above the primary one,
  // or a taskbar at the top or left: centred on the work area where it is.
  Point origin{area.left, area.top};
  windows.ScreenToClient(desktop, &origin);
  SetPlayerBounds(platform().application, *WindowsMediaPlayer1, CheckedAdd(origin.x, b.left),
                  CheckedAdd(origin.y, b.top), b.width, b.height);
}

void TForm1::WindowBranch() {
  RestoreDesktop();
  platform().windows.SetParent(WindowsMediaPlayer1->Handle(), Handle());
  if (FHasVideo)
    SetClientHeight(WindowClientHeight(FVideoWidth, FVideoHeight, ClientWidth(),
                                       Panel1->Height(), Panel2->Height()));
  FormResize();
  WindowsMediaPlayer1->SetVisible(true);
}

}  // namespace deskloop
