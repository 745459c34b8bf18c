/*
 * Places the media player's picture in the part of the form between its two panels, through the
 * control's in-place object, whenever the form is resized while it still holds the player's
 * window.
 */
#include "app/player_placement.h"

#include "app/checked_arith.h"
#include "app/form1.h"

namespace deskloop {

void SetPlayerBounds(IApplication& Application, TWindowsMediaPlayer& Player,
                     std::int32_t Left, std::int32_t Top, std::int32_t Width,
                     std::int32_t Height) {
  const Rect r{Left, Top, CheckedAdd(Left, Width), CheckedAdd(Top, Height)};
  // Released on every path, also when a handler run from ProcessMessages
  // raises an error.
  const std::unique_ptr<IInPlaceObject> inPlace = Player.InPlaceObject();
  if (inPlace) inPlace->SetObjectRects(r, r);
  Application.ProcessMessages();
}

void TForm1::FormResize() {
  if (platform().windows.GetParent(WindowsMediaPlayer1->Handle()) != Handle()) return;
  // The height left between the panels: a client height of 257 with panels of 41 and 30 gives 186.
  const std::int32_t height =
      CheckedSub(CheckedSub(ClientHeight(), Panel1->Height()), Panel2->Height());
  SetPlayerBounds(platform().application, *WindowsMediaPlayer1, 0, Panel1->Height(),
                  ClientWidth(), height);
}

}  // namespace deskloop
