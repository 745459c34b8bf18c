/*
 * Builds two resource values on demand: the play/pause glyph, from a small letter pattern, and the
 * player control's persisted state. StateWriter serialises the state into a fixed 164-byte array,
 * and a function-local static keeps it after the first build.
 */
#include "app/form_resource.h"

#include <string_view>

namespace deskloop::resource {

Glyph PlayPauseGlyph() {
  constexpr std::uint32_t kFuchsia = 0xFF00FF;
  // Rows 6 to 10, columns 5 to 12; everything else is background.
  constexpr std::string_view kRows[] = {
      "c....c.c",
      "abd..a.a",
      "aaac.a.a",
      "abd..a.a",
      "c....c.c",
  };
  Glyph g;
  g.width = kGlyphSize;
  g.height = kGlyphSize;
  // All 324 pixels start as background; the pattern then overwrites a 5 by 8 block.
  g.pixels.assign(kGlyphSize * kGlyphSize, kFuchsia);
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 8; ++c) {
      std::uint32_t colour = kFuchsia;
      // Letters a to d select four greys from darkest to lightest; '.' keeps the background.
      switch (kRows[r][c]) {
        case 'a': colour = 0x202020; break;
        case 'b': colour = 0x404040; break;
        case 'c': colour = 0x808080; break;
        case 'd': colour = 0xC0C0C0; break;
        default: break;
      }
      // Row r and column c land at pixel (6 + r) * 18 + (5 + c). For example, r 1 and c 0 give
      // 131.
      g.pixels[(6 + r) * kGlyphSize + (5 + c)] = colour;
    }
  }
  // Pixel 306 is row 17, column 0, outside the pattern's rows, so the transparent colour is the
  // background.
  g.transparent = g.pixels[(kGlyphSize - 1) * kGlyphSize];
  return g;
}

namespace {

// Writes each value least significant byte first. at() throws out_of_range if a write would pass
// the 164th byte.
class StateWriter {
 public:
  explicit StateWriter(std::array<std::uint8_t, kPlayerStateSize>& out) : out_(out) {}
  void U16(std::uint16_t v) { Put(v, 2); }
  void U32(std::uint32_t v) { Put(v, 4); }
  // Text is a code, a byte length that counts the closing zero, the UTF-16 units and then that
  // zero. u"none" takes length 10; u"" takes length 2 and only the zero.
  void Text(std::u16string_view s) {
    U16(8);
    U32(static_cast<std::uint32_t>((s.size() + 1) * 2));
    for (char16_t c : s) U16(c);
    U16(0);
  }
  // The double's bits are copied unchanged into 8 bytes.
  void Float(double d) {
    U16(5);
    std::uint64_t bits;
    static_assert(sizeof bits == sizeof d);
    __builtin_memcpy(&bits, &d, sizeof d);
    Put(bits, 8);
  }
  void Int(std::int32_t v) {
    U16(3);
    U32(static_cast<std::uint32_t>(v));
  }
  void Bool(bool b) {
    U16(11);
    U16(b ? 0xFFFF : 0);
  }
  std::size_t Size() const { return pos_; }

 private:
  void Put(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out_.at(pos_++) = static_cast<std::uint8_t>(v >> (8 * i));
  }
  std::array<std::uint8_t, kPlayerStateSize>& out_;
  std::size_t pos_ = 0;
};

std::array<std::uint8_t, kPlayerStateSize> BuildPlayerState() {
  std::array<std::uint8_t, kPlayerStateSize> bytes{};
  StateWriter w(bytes);
  w.U32(0x00000300);
  w.Text(u"");      // URL
  w.Float(1.0);     // rate
  w.Int(0);         // balance
  w.Float(0.0);     // currentPosition
  w.Text(u"");      // defaultFrame
  w.Int(1);         // playCount
  w.Bool(false);    // autoStart
  w.Int(0);         // currentMarker
  w.Bool(false);    // invokeURLs
  w.Text(u"");      // baseURL
  w.Int(100);       // volume
  w.Bool(false);    // mute
  w.Text(u"none");  // uiMode
  w.Bool(true);     // stretchToFit
  w.Bool(false);    // windowlessVideo
  w.Bool(true);     // enabled
  w.Bool(true);     // enableContextMenu
  w.Bool(false);    // fullScreen
  for (int i = 0; i < 4; ++i) w.Text(u"");  // SAMIStyle, SAMILang, SAMIFilename, captioningID
  w.Bool(false);    // enableErrorDialogs
  w.U32(5953);      // extent, hundredths of a millimetre
  w.U32(3836);
  // A sequence shorter than the array stops here; a longer one has already thrown from at().
  if (w.Size() != kPlayerStateSize) __builtin_trap();
  return bytes;
}

}  // namespace

const std::array<std::uint8_t, kPlayerStateSize>& PlayerPersistedState() {
  // Built on the first call only; every later call returns the same array.
  static const auto kState = BuildPlayerState();
  return kState;
}

}  // namespace deskloop::resource
