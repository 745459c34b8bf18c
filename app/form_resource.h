// The main window's form resource, as data: geometry at 96 pixels per inch
// and a text height of 12, captions, font, the glyph and the player's
// persisted state.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/form_library.h"
#include "platform/types.h"

namespace deskloop {

// The window background, and the desktop colour in the wallpaper mode.
inline constexpr std::uint32_t BackdropColor = 0x00100010;

namespace resource {

inline constexpr std::int32_t kDesignTextHeight = 12;

inline constexpr std::string_view kFormClass = "TForm1";
inline constexpr std::string_view kFormCaption = "Form1";
inline constexpr std::int32_t kClientWidth = 371;
inline constexpr std::int32_t kClientHeight = 257;
inline constexpr std::string_view kFontName = "ＭＳ Ｐゴシック";
inline constexpr std::int32_t kFontHeight = -12;
inline constexpr std::int32_t kShiftJisCharset = 128;

struct ControlResource {
  std::string_view name;
  Bounds bounds;
  std::string_view caption;
  std::int32_t tabOrder;
};

// Panel1 is aligned to the top, Panel2 to the bottom; ComboBox1 is anchored
// left, top and right; the rest keep their place.
inline constexpr ControlResource kPanel1{"Panel1", {0, 0, 371, 20}, "", 0};
inline constexpr ControlResource kComboBox1{"ComboBox1", {0, 0, 372, 20}, "", 0};
inline constexpr ControlResource kPanel2{"Panel2", {0, 227, 371, 30}, "", 1};
inline constexpr ControlResource kSpeedButton1{"SpeedButton1", {0, 0, 30, 30}, "", 0};
inline constexpr ControlResource kButton1{"Button1", {40, 3, 75, 25}, "追加", 0};
inline constexpr ControlResource kButton2{"Button2", {120, 3, 75, 25}, "クリア", 1};
inline constexpr ControlResource kCheckBox1{"CheckBox1", {208, 8, 97, 16}, "壁紙ビデオ", 2};
inline constexpr ControlResource kWindowsMediaPlayer1{"WindowsMediaPlayer1", {0, 24, 225, 145}, "", 2};
inline constexpr bool kCheckBox1Checked = true;
inline constexpr bool kSpeedButton1Flat = true;

inline constexpr std::string_view kOpenDialogFilter = "すべて (*.*)|*.*";
inline constexpr std::uint32_t kOpenDialogBufferChars = 65519;

// The play/pause glyph: 18 x 18, 24 bits per pixel, 0xRRGGBB, rows from the
// top; the bottom-left pixel's colour is transparent.
inline constexpr std::int32_t kGlyphSize = 18;
Glyph PlayPauseGlyph();

// The player control's persisted state, byte for byte.
inline constexpr std::size_t kPlayerStateSize = 164;
const std::array<std::uint8_t, kPlayerStateSize>& PlayerPersistedState();

}  // namespace resource
}  // namespace deskloop
