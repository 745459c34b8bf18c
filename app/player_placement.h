// Placing the player's picture through the control's in-place object.
#pragma once

#include <cstdint>

namespace deskloop {

class IApplication;
class TWindowsMediaPlayer;

// Sets (Left, Top, Left + Width, Top + Height) as the in-place object's
// position and clipping rectangles, then dispatches pending messages: other
// handlers may run before this returns.
void SetPlayerBounds(IApplication& Application, TWindowsMediaPlayer& Player,
                     std::int32_t Left, std::int32_t Top, std::int32_t Width,
                     std::int32_t Height);

}  // namespace deskloop
