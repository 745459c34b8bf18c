#include "platform/shared/hand_off_message.h"

namespace deskloop {

namespace {

constexpr std::uint8_t kTag[4] = {'D', 'L', 'H', '1'};
constexpr std::size_t kHeaderBytes = 8;

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t GetU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void PutUnit(std::vector<std::uint8_t>& out, char c) { out.push_back(static_cast<std::uint8_t>(c)); }
void PutUnit(std::vector<std::uint8_t>& out, char16_t c) {
  out.push_back(static_cast<std::uint8_t>(c & 0xFF));
  out.push_back(static_cast<std::uint8_t>(c >> 8));
}
void GetUnit(const std::uint8_t* p, char& c) { c = static_cast<char>(p[0]); }
void GetUnit(const std::uint8_t* p, char16_t& c) {
  c = static_cast<char16_t>(p[0] | p[1] << 8);
}

bool IsValid(const std::string& s) { return IsValidUtf8(s); }
bool IsValid(const std::u16string& s) { return IsValidUtf16(s); }

template <class Unit>
bool IsGoodName(const std::basic_string<Unit>& name) {
  return !name.empty() && name.find(Unit(0)) == std::basic_string<Unit>::npos && IsValid(name);
}

template <class Unit>
std::optional<std::vector<std::uint8_t>> Encode(const std::vector<std::basic_string<Unit>>& names) {
  std::size_t size = kHeaderBytes;
  for (const auto& name : names) {
    if (!IsGoodName(name)) return std::nullopt;
    size += 4 + name.size() * sizeof(Unit);
    if (size > kMaxHandOffBytes) return std::nullopt;
  }
  std::vector<std::uint8_t> out(kTag, kTag + 4);
  out.reserve(size);
  PutU32(out, static_cast<std::uint32_t>(names.size()));
  for (const auto& name : names) {
    PutU32(out, static_cast<std::uint32_t>(name.size()));
    for (Unit c : name) PutUnit(out, c);
  }
  return out;
}

template <class Unit>
std::optional<std::vector<std::basic_string<Unit>>> Decode(std::span<const std::uint8_t> m) {
  if (m.size() < kHeaderBytes || m.size() > kMaxHandOffBytes) return std::nullopt;
  for (int i = 0; i < 4; ++i)
    if (m[i] != kTag[i]) return std::nullopt;
  const std::uint32_t count = GetU32(m.data() + 4);
  // Each name takes at least five bytes: no count can outgrow the message.
  if (count > (m.size() - kHeaderBytes) / (4 + sizeof(Unit))) return std::nullopt;
  std::vector<std::basic_string<Unit>> names;
  names.reserve(count);
  std::size_t at = kHeaderBytes;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (m.size() - at < 4) return std::nullopt;
    const std::uint32_t units = GetU32(m.data() + at);
    at += 4;
    if (units > (m.size() - at) / sizeof(Unit)) return std::nullopt;
    std::basic_string<Unit> name(units, Unit(0));
    for (std::uint32_t u = 0; u < units; ++u) GetUnit(m.data() + at + u * sizeof(Unit), name[u]);
    at += units * sizeof(Unit);
    if (!IsGoodName(name)) return std::nullopt;
    names.push_back(std::move(name));
  }
  if (at != m.size()) return std::nullopt;
  return names;
}

}  // namespace

bool IsValidUtf8(const std::string& text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    std::size_t len = 0;
    std::uint32_t cp = 0, min = 0;
    if (c < 0x80) { ++i; continue; }
    if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; min = 0x80; }
    else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; min = 0x800; }
    else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; min = 0x10000; }
    else return false;
    if (n - i < len) return false;
    for (std::size_t k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = cp << 6 | (s[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and code points past Unicode's last.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

bool IsValidUtf16(const std::u16string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

std::optional<std::vector<std::uint8_t>> EncodeUtf8Names(const std::vector<std::string>& names) {
  return Encode(names);
}
std::optional<std::vector<std::uint8_t>> EncodeUtf16Names(
    const std::vector<std::u16string>& names) {
  return Encode(names);
}
std::optional<std::vector<std::string>> DecodeUtf8Names(std::span<const std::uint8_t> message) {
  return Decode<char>(message);
}
std::optional<std::vector<std::u16string>> DecodeUtf16Names(
    std::span<const std::uint8_t> message) {
  return Decode<char16_t>(message);
}

}  // namespace deskloop
