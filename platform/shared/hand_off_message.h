// The messages in which a later start hands its names to the session's
// program, and the receiver's assembly of them.
//
// A hand-off is one or more parts, each one message of at most
// kMaxHandOffBytes: "DLH2", the message's size in bytes, the hand-off's
// identity (16 bytes, the same in every part and every retry of one start),
// the part's index and the number of parts, a name count, then each name as
// a 32-bit length in code units followed by its code units; every number is
// 32-bit little-endian. Names are bytes on Linux (any but NUL: a file name
// is what the file system holds, UTF-8 or not) and UTF-16LE in Windows's
// WM_COPYDATA. The decoder takes a message from another process, so it
// refuses, whole, anything but a well-formed part: truncated, with bytes
// left over, a size that is not the message's, an index outside the count,
// more than kMaxHandOffParts parts, an empty name, one holding a NUL or (for
// UTF-16) broken surrogates.
//
// The assembler puts the parts of each identity together in order, whatever
// order and however often they come, and tells once per identity that it
// was taken: a sender's retry of a hand-off the receiver already has adds
// nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace deskloop {

inline constexpr std::size_t kMaxHandOffBytes = 1024 * 1024;
inline constexpr std::uint32_t kMaxHandOffParts = 256;
// Tag, size, identity, index, count and name count.
inline constexpr std::size_t kHandOffHeaderBytes = 4 + 4 + 16 + 4 + 4 + 4;
// The tag and the size: what a reader of a stream needs to know a
// message's end.
inline constexpr std::size_t kHandOffPrefixBytes = 8;

using HandOffId = std::array<std::uint8_t, 16>;

template <class Name>
struct HandOffPart {
  HandOffId id{};
  std::uint32_t index = 0;
  std::uint32_t count = 1;
  std::vector<Name> names;
  bool operator==(const HandOffPart&) const = default;
};
using BytePart = HandOffPart<std::string>;
using Utf16Part = HandOffPart<std::u16string>;

// The hand-off of names as its parts, in order, each filled up to the
// limit; one part without names for none. Nothing when a name could not be
// taken (empty, a NUL, broken UTF-16, or too long for one part).
std::optional<std::vector<std::vector<std::uint8_t>>> EncodeByteNames(
    const HandOffId& id, const std::vector<std::string>& names);
std::optional<std::vector<std::vector<std::uint8_t>>> EncodeUtf16Names(
    const HandOffId& id, const std::vector<std::u16string>& names);

// One part as its message; nothing when it breaks a rule above.
std::optional<std::vector<std::uint8_t>> EncodePart(const BytePart& part);
std::optional<std::vector<std::uint8_t>> EncodePart(const Utf16Part& part);

std::optional<BytePart> DecodeBytePart(std::span<const std::uint8_t> message);
std::optional<Utf16Part> DecodeUtf16Part(std::span<const std::uint8_t> message);

// The size a message's first kHandOffPrefixBytes announce; nothing when they
// are not a hand-off's or the size breaks the limit.
std::optional<std::size_t> HandOffMessageSize(std::span<const std::uint8_t> prefix);

bool IsValidUtf16(const std::u16string& text);

template <class Name>
class HandOffAssembler {
 public:
  // Takes one part. Returns the hand-off's names, in order, when this part
  // completes it; a part already held, or one that contradicts its
  // hand-off's count, changes nothing.
  std::optional<std::vector<Name>> Add(HandOffPart<Name> part);
  // True the first time it is asked for id; false ever after.
  bool Take(const HandOffId& id);

 private:
  struct Pending {
    std::uint32_t count = 0;
    std::map<std::uint32_t, std::vector<Name>> parts;
    std::size_t bytes = 0;
  };
  // Halves left by senders that went away are let go, oldest first, beyond
  // these: a hand-off that comes whole is never among them.
  static constexpr std::size_t kMaxPending = 8;
  static constexpr std::size_t kMaxPendingBytes = kMaxHandOffParts * kMaxHandOffBytes;
  static constexpr std::size_t kRememberTaken = 64;

  std::map<HandOffId, Pending> pending_;
  std::deque<HandOffId> order_;  // of pending_, oldest first
  std::deque<HandOffId> taken_;
};

using ByteAssembler = HandOffAssembler<std::string>;
using Utf16Assembler = HandOffAssembler<std::u16string>;

extern template class HandOffAssembler<std::string>;
extern template class HandOffAssembler<std::u16string>;

}  // namespace deskloop
