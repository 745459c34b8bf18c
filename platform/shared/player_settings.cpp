/*
 * Decodes the media player control's persisted state into PlayerSettings. Reader walks the span
 * with a position and reads little-endian fields, each one after a 2-byte type tag. It throws
 * Error on a short read, a wrong tag or malformed text. DecodePlayerSettings reads the fields in
 * one fixed order and refuses any trailing bytes.
 */
#include "platform/shared/player_settings.h"

#include <cstring>

#include "platform/error.h"

namespace deskloop {

namespace {

constexpr std::uint16_t kText = 8, kFloat = 5, kInt = 3, kBool = 11;

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> b) : b_(b) {}
  std::uint64_t Raw(std::size_t n) {
    // Comparing the remaining count with n, rather than adding n to pos_, cannot overflow.
    if (b_.size() - pos_ < n) Bad();
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(b_[pos_ + i]) << (8 * i);
    pos_ += n;
    return v;
  }
  void Tag(std::uint16_t want) {
    if (Raw(2) != want) Bad();
  }
  std::u16string Text() {
    Tag(kText);
    const std::uint64_t bytes = Raw(4);
    // The byte count includes a 2-byte terminating zero unit, so 2 means empty text and 6 means
    // two units. Odd counts, counts below 2 and counts longer than what remains are refused.
    if (bytes < 2 || bytes % 2 != 0 || bytes > b_.size() - pos_) Bad();
    std::u16string s;
    for (std::uint64_t i = 0; i + 2 < bytes; i += 2) s.push_back(static_cast<char16_t>(Raw(2)));
    if (Raw(2) != 0) Bad();
    return s;
  }
  double Float() {
    Tag(kFloat);
    const std::uint64_t bits = Raw(8);
    double d;
    // memcpy reinterprets the eight bytes as a double's bits without breaking aliasing rules.
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  std::int32_t Int() {
    Tag(kInt);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(Raw(4)));
  }
  bool Bool() {
    Tag(kBool);
    // Any non-zero 16-bit value reads as true.
    return Raw(2) != 0;
  }
  bool AtEnd() const { return pos_ == b_.size(); }
  [[noreturn]] static void Bad() { throw Error("Invalid player state"); }

 private:
  std::span<const std::uint8_t> b_;
  std::size_t pos_ = 0;
};

}  // namespace

PlayerSettings DecodePlayerSettings(std::span<const std::uint8_t> bytes) {
  Reader r(bytes);
  // The leading 4-byte value must match exactly or the whole state is refused.
  if (r.Raw(4) != 0x00000300) Reader::Bad();
  PlayerSettings s;
  s.url = r.Text();
  s.rate = r.Float();
  s.balance = r.Int();
  s.currentPosition = r.Float();
  s.defaultFrame = r.Text();
  s.playCount = r.Int();
  s.autoStart = r.Bool();
  s.currentMarker = r.Int();
  s.invokeURLs = r.Bool();
  s.baseURL = r.Text();
  s.volume = r.Int();
  s.mute = r.Bool();
  s.uiMode = r.Text();
  s.stretchToFit = r.Bool();
  s.windowlessVideo = r.Bool();
  s.enabled = r.Bool();
  s.enableContextMenu = r.Bool();
  s.fullScreen = r.Bool();
  s.samiStyle = r.Text();
  s.samiLang = r.Text();
  s.samiFilename = r.Text();
  s.captioningID = r.Text();
  s.enableErrorDialogs = r.Bool();
  // The two extents are raw 4-byte values with no tag in front.
  s.extentX = static_cast<std::uint32_t>(r.Raw(4));
  s.extentY = static_cast<std::uint32_t>(r.Raw(4));
  if (!r.AtEnd()) Reader::Bad();
  return s;
}

}  // namespace deskloop
