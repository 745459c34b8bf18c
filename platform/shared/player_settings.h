// The player control's persisted state decoded into its property values,
// for platforms whose control cannot load the stream itself.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace deskloop {

struct PlayerSettings {
  std::u16string url;
  double rate = 0;
  std::int32_t balance = 0;
  double currentPosition = 0;
  std::u16string defaultFrame;
  std::int32_t playCount = 0;
  bool autoStart = false;
  std::int32_t currentMarker = 0;
  bool invokeURLs = false;
  std::u16string baseURL;
  std::int32_t volume = 0;
  bool mute = false;
  std::u16string uiMode;
  bool stretchToFit = false;
  bool windowlessVideo = false;
  bool enabled = false;
  bool enableContextMenu = false;
  bool fullScreen = false;
  std::u16string samiStyle;
  std::u16string samiLang;
  std::u16string samiFilename;
  std::u16string captioningID;
  bool enableErrorDialogs = false;
  std::uint32_t extentX = 0;  // hundredths of a millimetre
  std::uint32_t extentY = 0;
};

// Throws Error when the bytes are not a well-formed state of this layout.
PlayerSettings DecodePlayerSettings(std::span<const std::uint8_t> bytes);

}  // namespace deskloop
