/*
 * Turns a start's names into hand-off messages, reads them back, and assembles received parts.
 * Encode splits the names greedily into parts by byte size, EncodeOne checks and lays out each
 * part, and Decode checks a received message field by field, refusing it whole at the first fault.
 * One template body serves byte names (char) and UTF-16 names (char16_t) through the overloaded
 * PutUnit, GetUnit and IsValid. HandOffAssembler keeps incomplete hand-offs by identity, with an
 * arrival queue for letting them go, plus a bounded list of identities already taken.
 */
#include "platform/shared/hand_off_message.h"

#include <algorithm>
#include <iterator>

namespace deskloop {

namespace {

constexpr std::uint8_t kTag[4] = {'D', 'L', 'H', '2'};

// Least significant byte first: 0x00000102 becomes 02 01 00 00.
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

// Linux's names are bytes: only a NUL could not be a file name's.
bool IsValid(const std::string&) { return true; }
bool IsValid(const std::u16string& s) { return IsValidUtf16(s); }

template <class Unit>
bool IsGoodName(const std::basic_string<Unit>& name) {
  return !name.empty() && name.find(Unit(0)) == std::basic_string<Unit>::npos && IsValid(name);
}

template <class Unit>
std::size_t NameBytes(const std::basic_string<Unit>& name) {
  // Four bytes of length plus the units: "ab" takes 6 bytes as bytes and 8 as UTF-16.
  return 4 + name.size() * sizeof(Unit);
}

template <class Unit>
bool IsGoodHeader(const HandOffPart<std::basic_string<Unit>>& part) {
  return part.count >= 1 && part.count <= kMaxHandOffParts && part.index < part.count;
}

template <class Unit>
std::optional<std::vector<std::uint8_t>> EncodeOne(
    const HandOffPart<std::basic_string<Unit>>& part) {
  if (!IsGoodHeader(part)) return std::nullopt;
  // The size is worked out before anything is written, so the size field holds the final length.
  // Checking after each name stops as soon as the limit is passed.
  std::size_t size = kHandOffHeaderBytes;
  for (const auto& name : part.names) {
    if (!IsGoodName(name)) return std::nullopt;
    size += NameBytes(name);
    if (size > kMaxHandOffBytes) return std::nullopt;
  }
  // Offsets: tag 0–3, size 4–7, identity 8–23, index 24–27, count 28–31, name count 32–35, names
  // from 36.
  std::vector<std::uint8_t> out(kTag, kTag + 4);
  out.reserve(size);
  PutU32(out, static_cast<std::uint32_t>(size));
  out.insert(out.end(), part.id.begin(), part.id.end());
  PutU32(out, part.index);
  PutU32(out, part.count);
  PutU32(out, static_cast<std::uint32_t>(part.names.size()));
  for (const auto& name : part.names) {
    PutU32(out, static_cast<std::uint32_t>(name.size()));
    for (Unit c : name) PutUnit(out, c);
  }
  return out;
}

template <class Unit>
std::optional<std::vector<std::vector<std::uint8_t>>> Encode(
    const HandOffId& id, const std::vector<std::basic_string<Unit>>& names) {
  // Where each part begins: as many names as fit, in order.
  std::vector<std::size_t> starts{0};
  std::size_t size = kHandOffHeaderBytes;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // A name that would not fit even alone in a part fails the whole hand-off; names are never
    // split.
    if (!IsGoodName(names[i]) || kHandOffHeaderBytes + NameBytes(names[i]) > kMaxHandOffBytes)
      return std::nullopt;
    // Greedy split: with names of 400,000 bytes (400,004 encoded), 36 + 2 × 400,004 = 800,044
    // fits, but a third name would exceed 1,048,576, so it begins part 1.
    if (size + NameBytes(names[i]) > kMaxHandOffBytes) {
      starts.push_back(i);
      size = kHandOffHeaderBytes;
    }
    size += NameBytes(names[i]);
  }
  // More than 256 parts are refused before any message is built.
  if (starts.size() > kMaxHandOffParts) return std::nullopt;
  std::vector<std::vector<std::uint8_t>> messages;
  for (std::size_t p = 0; p < starts.size(); ++p) {
    const std::size_t end = p + 1 < starts.size() ? starts[p + 1] : names.size();
    HandOffPart<std::basic_string<Unit>> part{
        id, static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(starts.size()),
        {names.begin() + static_cast<std::ptrdiff_t>(starts[p]),
         names.begin() + static_cast<std::ptrdiff_t>(end)}};
    auto message = EncodeOne(part);
    if (!message) return std::nullopt;
    messages.push_back(std::move(*message));
  }
  return messages;
}

template <class Unit>
std::optional<HandOffPart<std::basic_string<Unit>>> Decode(std::span<const std::uint8_t> m) {
  // The announced size must equal the span's length exactly, so a truncated or padded message is
  // refused; a nullopt size never compares equal.
  if (m.size() < kHandOffHeaderBytes || HandOffMessageSize(m) != m.size()) return std::nullopt;
  HandOffPart<std::basic_string<Unit>> part;
  std::copy(m.begin() + 8, m.begin() + 24, part.id.begin());
  part.index = GetU32(m.data() + 24);
  part.count = GetU32(m.data() + 28);
  if (!IsGoodHeader(part)) return std::nullopt;
  const std::uint32_t count = GetU32(m.data() + 32);
  // Each name takes at least five bytes: no count can outgrow the message.
  if (count > (m.size() - kHandOffHeaderBytes) / (4 + sizeof(Unit))) return std::nullopt;
  part.names.reserve(count);
  std::size_t at = kHandOffHeaderBytes;
  for (std::uint32_t i = 0; i < count; ++i) {
    // There must be room for the 4-byte length field before it is read.
    if (m.size() - at < 4) return std::nullopt;
    const std::uint32_t units = GetU32(m.data() + at);
    at += 4;
    // Dividing the remaining bytes, instead of multiplying units, keeps a huge announced length
    // from overflowing.
    if (units > (m.size() - at) / sizeof(Unit)) return std::nullopt;
    std::basic_string<Unit> name(units, Unit(0));
    for (std::uint32_t u = 0; u < units; ++u) GetUnit(m.data() + at + u * sizeof(Unit), name[u]);
    at += units * sizeof(Unit);
    if (!IsGoodName(name)) return std::nullopt;
    part.names.push_back(std::move(name));
  }
  // Bytes left after the last name make the message invalid.
  if (at != m.size()) return std::nullopt;
  return part;
}

template <class Name>
std::size_t BytesOf(const std::vector<Name>& names) {
  std::size_t bytes = 0;
  for (const Name& n : names) bytes += NameBytes(n);
  return bytes;
}

}  // namespace

std::optional<std::size_t> HandOffMessageSize(std::span<const std::uint8_t> prefix) {
  if (prefix.size() < kHandOffPrefixBytes) return std::nullopt;
  for (int i = 0; i < 4; ++i)
    if (prefix[i] != kTag[i]) return std::nullopt;
  const std::uint32_t size = GetU32(prefix.data() + 4);
  // A size below 36 could not hold the header.
  if (size < kHandOffHeaderBytes || size > kMaxHandOffBytes) return std::nullopt;
  return size;
}

template <class Name>
std::optional<std::vector<Name>> HandOffAssembler<Name>::Add(HandOffPart<Name> part) {
  auto found = pending_.find(part.id);
  if (found == pending_.end()) {
    // One-part hand-offs skip pending and are returned whenever they arrive, repeats included.
    // Take is what recognises a retry.
    if (part.count == 1) return std::move(part.names);
    found = pending_.emplace(part.id, Pending{part.count, {}, 0}).first;
    order_.push_back(part.id);
  }
  Pending& p = found->second;
  // A freshly made entry takes this part's count, so only a later contradicting or repeated part
  // is dropped here.
  if (part.count != p.count || p.parts.count(part.index)) return std::nullopt;
  p.bytes += BytesOf(part.names);
  p.parts.emplace(part.index, std::move(part.names));
  // std::map iterates indices in ascending order, so the names come back in part order whatever
  // order the parts arrived in.
  if (p.parts.size() == p.count) {
    std::vector<Name> names;
    for (auto& [index, some] : p.parts)
      names.insert(names.end(), std::make_move_iterator(some.begin()),
                   std::make_move_iterator(some.end()));
    pending_.erase(found);
    // Removing the identity from order_ keeps the eviction loop from later reaching for an entry
    // that no longer exists.
    order_.erase(std::find(order_.begin(), order_.end(), part.id));
    return names;
  }
  // Beyond the bounds, the oldest halves go; this one stays.
  auto total = [this] {
    std::size_t bytes = 0;
    for (const auto& [id, q] : pending_) bytes += q.bytes;
    return bytes;
  };
  // Evicts from the front while more than one entry remains and either bound is exceeded, so the
  // last remaining entry is never let go. Nine pending identities drop to eight. The total is
  // recomputed on each pass as entries go.
  while (order_.size() > 1 && (order_.size() > kMaxPending || total() > kMaxPendingBytes)) {
    pending_.erase(order_.front());
    order_.pop_front();
  }
  return std::nullopt;
}

template <class Name>
bool HandOffAssembler<Name>::Take(const HandOffId& id) {
  if (std::find(taken_.begin(), taken_.end(), id) != taken_.end()) return false;
  taken_.push_back(id);
  // Only the last 64 identities are remembered; one older than that would be reported as new
  // again.
  if (taken_.size() > kRememberTaken) taken_.pop_front();
  return true;
}

// Explicit instantiations matching the header's extern declarations, so the template bodies are
// compiled only here.
template class HandOffAssembler<std::string>;
template class HandOffAssembler<std::u16string>;

bool IsValidUtf16(const std::u16string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // A high surrogate must be followed by a low one: D83D DE00 passes, while D83D alone at the
    // end fails.
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

std::optional<std::vector<std::vector<std::uint8_t>>> EncodeByteNames(
    const HandOffId& id, const std::vector<std::string>& names) {
  return Encode(id, names);
}
std::optional<std::vector<std::vector<std::uint8_t>>> EncodeUtf16Names(
    const HandOffId& id, const std::vector<std::u16string>& names) {
  return Encode(id, names);
}
std::optional<std::vector<std::uint8_t>> EncodePart(const BytePart& part) {
  return EncodeOne(part);
}
std::optional<std::vector<std::uint8_t>> EncodePart(const Utf16Part& part) {
  return EncodeOne(part);
}
std::optional<BytePart> DecodeBytePart(std::span<const std::uint8_t> message) {
  return Decode<char>(message);
}
std::optional<Utf16Part> DecodeUtf16Part(std::span<const std::uint8_t> message) {
  return Decode<char16_t>(message);
}

}  // namespace deskloop
