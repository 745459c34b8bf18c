/*
 * Carries a name's raw bytes to UTF-16 and back without loss. NameBytesToUtf16 turns each
 * well-formed UTF-8 sequence, as Sequence checks it, into one code unit or a surrogate pair. Each
 * byte that begins no such sequence becomes kEscape combined with that byte. Utf16ToNameBytes
 * reverses this, re-encoding characters through PutUtf8 and turning escaped units back into their
 * bytes.
 */
#include "platform/linux/name_bytes.h"

#include <cstdint>

namespace deskloop::linux_platform {

namespace {

// ORed with a byte 0x80-0xFF it gives U+DC80-U+DCFF; bytes below 0x80 always decode, so
// U+DC00-U+DC7F never comes out escaped.
constexpr char16_t kEscape = 0xDC00;

// The length of the well-formed UTF-8 sequence at s[i], with its code point;
// 0 when the byte there begins none.
std::size_t Sequence(std::string_view s, std::size_t i, std::uint32_t& cp) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t len = 0;
  std::uint32_t min = 0;
  if (c < 0x80) { cp = c; return 1; }
  if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; min = 0x80; }
  else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; min = 0x800; }
  else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; min = 0x10000; }
  else return 0;
  // A sequence cut short by the end of the string fails here, and its bytes are then escaped one
  // at a time.
  if (s.size() - i < len) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    // For example, C3 A9 gives 0x03<<6 | 0x29 = 0xE9 with length 2.
    cp = cp << 6 | (b & 0x3F);
  }
  // Overlong forms, surrogates and code points past Unicode's last are
  // bytes, not characters: each is escaped, so each comes back.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

void PutUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | cp >> 6));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | cp >> 12));
    out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | cp >> 18));
    out.push_back(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

std::u16string NameBytesToUtf16(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    std::uint32_t cp = 0;
    const std::size_t len = Sequence(bytes, i, cp);
    if (len == 0) {
      // For example, a lone 0xFF becomes U+DCFF; the loop resumes at the very next byte, so stray
      // continuation bytes after a bad lead byte are escaped too.
      out.push_back(static_cast<char16_t>(kEscape | static_cast<unsigned char>(bytes[i])));
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      // For example, U+1F600: 0xF600>>10 = 0x3D gives D83D, and 0xF600 & 0x3FF = 0x200 gives DE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

std::string Utf16ToNameBytes(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // A high surrogate is joined only with a low one directly after it.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      PutUtf8(out, 0x10000 + ((static_cast<std::uint32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (c >= 0xDC80 && c <= 0xDCFF) {
      out.push_back(static_cast<char>(c & 0xFF));  // an escaped byte
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      PutUtf8(out, 0xFFFD);  // a broken surrogate no name gave
    } else {
      PutUtf8(out, c);
    }
  }
  return out;
}

}  // namespace deskloop::linux_platform
