// The player's persisted state set through the control's properties, for a
// control that does not load it from the stream.
#pragma once

#include <wmp.h>

#include <string>
#include <vector>

#include "platform/shared/player_settings.h"

namespace deskloop::win32 {

struct PropertyResult {
  std::string property;
  HRESULT result;
};

// Sets every value the state holds; an empty text is left at the control's
// default (which is empty). Returns each property's result code: a control
// may refuse some, and the rest still apply.
std::vector<PropertyResult> ApplyPlayerSettings(IWMPPlayer4& player, const PlayerSettings& s);

}  // namespace deskloop::win32
