// The hand-off messages: what a later start sends round-trips in as many
// parts as it needs, anything malformed from another process is refused
// whole, and the receiver puts each hand-off together once.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/shared/hand_off_message.h"

namespace deskloop {
namespace {

// Copies the characters with no terminator added.
std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Little-endian: 44 becomes {44, 0, 0, 0}.
std::vector<std::uint8_t> U32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

std::vector<std::uint8_t> Cat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Two distinct identities, one the other reversed, so they differ in every byte.
const HandOffId kId = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const HandOffId kOther = {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};

std::vector<std::uint8_t> Id() { return {kId.begin(), kId.end()}; }

// A message with the given index, count and body (name count and names),
// its size filled in.
std::vector<std::uint8_t> Message(std::uint32_t index, std::uint32_t count,
                                  const std::vector<std::uint8_t>& body) {
  // The size field holds the whole message length, tag included; the layout test's 44 is 32 fixed
  // bytes plus a 12-byte body.
  return Cat({Bytes("DLH2"), U32(static_cast<std::uint32_t>(kHandOffHeaderBytes - 4 + body.size())),
              Id(), U32(index), U32(count), body});
}

// Decodes each message with the decoder that matches Name and feeds the parts to one assembler.
// Names coming back before the last part fail the test, and a refused part ends it with an empty
// list.
template <class Name>
std::vector<Name> Reassembled(const std::vector<std::vector<std::uint8_t>>& messages) {
  HandOffAssembler<Name> assembler;
  std::optional<std::vector<Name>> names;
  for (const auto& m : messages) {
    std::optional<HandOffPart<Name>> part;
    if constexpr (std::is_same_v<Name, std::string>) part = DecodeBytePart(m);
    else part = DecodeUtf16Part(m);
    EXPECT_TRUE(part);
    if (!part) return {};
    EXPECT_FALSE(names) << "complete before the last part";
    names = assembler.Add(std::move(*part));
  }
  EXPECT_TRUE(names);
  return names.value_or(std::vector<Name>{});
}

// The byte names include bytes that are not valid UTF-8, and the UTF-16 names include a surrogate
// pair.
TEST(HandOffMessage, NamesRoundTripInBothEncodings) {
  // Linux's names are the file system's bytes, UTF-8 or not.
  const std::vector<std::string> bytes = {"/v/a.mp4", "/ビデオ/夏 休み.mkv", "/\xFF\xFE.mp4",
                                          "/\xEF\xBF\xBD.mp4"};
  const auto m8 = EncodeByteNames(kId, bytes);
  ASSERT_TRUE(m8);
  ASSERT_EQ(m8->size(), 1u);
  EXPECT_EQ(Reassembled<std::string>(*m8), bytes);

  const std::vector<std::u16string> utf16 = {u"C:\\v\\a.avi", u"Z:\\メディア\\動画.avi", u"C:\\😀"};
  const auto m16 = EncodeUtf16Names(kId, utf16);
  ASSERT_TRUE(m16);
  EXPECT_EQ(Reassembled<std::u16string>(*m16), utf16);

  // A bare start: one part without names.
  const auto none = EncodeByteNames(kId, {});
  ASSERT_TRUE(none);
  ASSERT_EQ(none->size(), 1u);
  EXPECT_EQ(Reassembled<std::string>(*none), std::vector<std::string>{});
}

// 44 = 4 tag + 4 size + 16 identity + 4 index (0) + 4 count (1) + 4 name count (1) + 4 length + 4
// bytes for "ab". The length is 2 because it counts UTF-16 units, not bytes.
TEST(HandOffMessage, TheLayoutIsTagSizeIdentityPartAndLengthPrefixedNames) {
  const auto m = EncodeUtf16Names(kId, {u"ab"});
  ASSERT_TRUE(m);
  ASSERT_EQ(m->size(), 1u);
  const auto want = Cat({Bytes("DLH2"), U32(44), Id(), U32(0), U32(1), U32(1), U32(2),
                         {'a', 0, 'b', 0}});
  EXPECT_EQ(m->front(), want);
  EXPECT_EQ(HandOffMessageSize(want), 44u);
}

TEST(HandOffMessage, ManyNamesGoInAsManyPartsAsTheyNeedAndComeBackInOrder) {
  // Some 2.2 MB: three parts, none over the limit.
  std::vector<std::string> names;
  for (int i = 0; i < 50000; ++i) names.push_back("/tmp/deskloop-names/f/" + std::to_string(i) + ".mp4");
  const auto messages = EncodeByteNames(kId, names);
  ASSERT_TRUE(messages);
  EXPECT_GT(messages->size(), 1u);
  // Each part carries its own index, the same count and the same identity, and none is larger than
  // the limit.
  for (std::size_t i = 0; i < messages->size(); ++i) {
    EXPECT_LE((*messages)[i].size(), kMaxHandOffBytes);
    const auto part = DecodeBytePart((*messages)[i]);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->index, i);
    EXPECT_EQ(part->count, messages->size());
    EXPECT_EQ(part->id, kId);
  }
  EXPECT_EQ(Reassembled<std::string>(*messages), names);

  // In any order, a part twice: the same names, in their order.
  ByteAssembler assembler;
  // Feeds the parts from the last down to index 1, then index 1 again as a duplicate. None
  // completes the hand-off until part 0 arrives.
  for (std::size_t i = messages->size(); i-- > 1;)
    EXPECT_FALSE(assembler.Add(*DecodeBytePart((*messages)[i])));
  EXPECT_FALSE(assembler.Add(*DecodeBytePart((*messages)[1])));
  const auto got = assembler.Add(*DecodeBytePart((*messages)[0]));
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, names);
}

// Add rebuilds a hand-off whenever all its parts are in, even a second time. Only Take refuses an
// identity it has already given out, so a receiver must call Take before acting on the names.
// kOther was never taken, so it is accepted.
TEST(HandOffMessage, EachHandOffIsTakenOnceAndARetryAddsNothing) {
  ByteAssembler assembler;
  const auto first = EncodeByteNames(kId, {"/a.mp4"});
  ASSERT_TRUE(first);
  ASSERT_TRUE(assembler.Add(*DecodeBytePart(first->front())));
  EXPECT_TRUE(assembler.Take(kId));
  // The same start's retry comes whole again, and is not taken again.
  ASSERT_TRUE(assembler.Add(*DecodeBytePart(first->front())));
  EXPECT_FALSE(assembler.Take(kId));
  EXPECT_TRUE(assembler.Take(kOther));
}

// 3000 names of 1000 bytes need more than two parts. The unfinished kOther hand-off neither blocks
// kId nor mixes with it, and its remaining parts complete it only at the last one.
TEST(HandOffMessage, AHandOffLeftHalfDoesNotHoldUpTheNext) {
  std::vector<std::string> names(3000, std::string(1000, 'n'));
  const auto half = EncodeByteNames(kOther, names);
  ASSERT_TRUE(half);
  ASSERT_GT(half->size(), 2u);
  ByteAssembler assembler;
  EXPECT_FALSE(assembler.Add(*DecodeBytePart(half->front())));
  const auto whole = EncodeByteNames(kId, {"/b.mp4"});
  EXPECT_EQ(assembler.Add(*DecodeBytePart(whole->front())), std::vector<std::string>{"/b.mp4"});
  // A part that says another count than its hand-off's is not taken.
  BytePart odd = *DecodeBytePart((*half)[1]);
  odd.count += 1;
  EXPECT_FALSE(assembler.Add(odd));
  for (std::size_t i = 1; i < half->size(); ++i) {
    const auto got = assembler.Add(*DecodeBytePart((*half)[i]));
    EXPECT_EQ(got.has_value(), i + 1 == half->size());
    if (got) {
      EXPECT_EQ(*got, names);
    }
  }
}

struct Malformed {
  const char* name;
  std::vector<std::uint8_t> message;
};

class Refused : public ::testing::TestWithParam<Malformed> {};

// Both decoders must refuse each message, whatever the encoding.
TEST_P(Refused, IsRefusedWhole) {
  EXPECT_FALSE(DecodeBytePart(GetParam().message)) << GetParam().name;
  EXPECT_FALSE(DecodeUtf16Part(GetParam().message)) << GetParam().name;
}

const auto kOneName = Cat({U32(1), U32(1), Bytes("ab")});

// Traced rows: HeaderCutShort claims 36 bytes but has 24; SizeNotTheMessages claims 37 for 36
// actual bytes; LengthCutShort has only 2 of a length's 4 bytes; BytesLeftOver has 3 bytes past
// its one-byte name; EmptyName and EmbeddedNul carry names that could not be used.
INSTANTIATE_TEST_SUITE_P(
    HandOffMessage, Refused,
    ::testing::Values(
        Malformed{"Empty", {}},
        Malformed{"TagOnly", Bytes("DLH2")},
        Malformed{"OldTag", Cat({Bytes("DLH1"), U32(1), U32(2), Bytes("ab")})},
        Malformed{"HeaderCutShort", Cat({Bytes("DLH2"), U32(36), Id()})},
        Malformed{"SizeNotTheMessages", Cat({Bytes("DLH2"), U32(37), Id(), U32(0), U32(1), U32(0)})},
        Malformed{"SizeOverTheLimit",
                  Cat({Bytes("DLH2"), U32(kMaxHandOffBytes + 1), Id(), U32(0), U32(1), U32(0)})},
        Malformed{"IndexOutsideTheCount", Message(1, 1, Cat({U32(0)}))},
        Malformed{"NoParts", Message(0, 0, Cat({U32(0)}))},
        Malformed{"TooManyParts", Message(0, kMaxHandOffParts + 1, Cat({U32(0)}))},
        Malformed{"CountBeyondTheNames", Message(0, 1, Cat({U32(2), U32(2), Bytes("ab")}))},
        Malformed{"HugeCount", Message(0, 1, Cat({U32(0xFFFFFFFF), U32(2), Bytes("ab")}))},
        Malformed{"NameCutShort", Message(0, 1, Cat({U32(1), U32(6), Bytes("abcd")}))},
        Malformed{"LengthCutShort", Message(0, 1, Cat({U32(1), {3, 0}}))},
        Malformed{"HugeLength", Message(0, 1, Cat({U32(1), U32(0xFFFFFFFF), Bytes("abcd")}))},
        Malformed{"BytesLeftOver", Message(0, 1, Cat({U32(1), U32(1), Bytes("abcd")}))},
        Malformed{"EmptyName", Message(0, 1, Cat({U32(1), U32(0)}))},
        Malformed{"EmbeddedNul", Message(0, 1, Cat({U32(1), U32(4), {'a', 0, 0, 0}}))}),
    [](const auto& info) { return std::string(info.param.name); });

// A byte name may hold any byte but NUL, and it encodes back to the very same message.
TEST(HandOffMessage, BytesThatAreNotUtf8AreNamesButBrokenUtf16IsNot) {
  // On Linux any byte but NUL may be in a name.
  for (const std::vector<std::uint8_t>& name :
       {std::vector<std::uint8_t>{0xFF, 0xFE}, {0xC0, 0xAF}, {0xED, 0xA0, 0x80}, {0x80}}) {
    const auto m = Message(0, 1, Cat({U32(1), U32(static_cast<std::uint32_t>(name.size())), name}));
    const auto part = DecodeBytePart(m);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->names.front(), std::string(name.begin(), name.end()));
    EXPECT_EQ(EncodePart(*part), m);
  }
  // Builds a one-name UTF-16 message; the length is units.size() / 2, so an odd byte count
  // shortens the length by one.
  auto utf16 = [](std::vector<std::uint8_t> units) {
    return DecodeUtf16Part(Message(0, 1, Cat({U32(1), U32(static_cast<std::uint32_t>(units.size() / 2)), units})));
  };
  // Units are little-endian: a lone high surrogate, a lone low one, a high surrogate followed by
  // 'a' and a NUL unit are refused; only the complete pair D83D DE00 is taken.
  EXPECT_FALSE(utf16({0x00, 0xD8}));
  EXPECT_FALSE(utf16({0x00, 0xDC}));
  EXPECT_FALSE(utf16({0x00, 0xD8, 'a', 0}));
  EXPECT_FALSE(utf16({'a', 0, 0, 0}));
  EXPECT_TRUE(utf16({0x3D, 0xD8, 0x00, 0xDE}));
  // An odd byte left over.
  EXPECT_FALSE(DecodeUtf16Part(Message(0, 1, Cat({U32(1), U32(1), {'a', 0, 'b'}}))));
}

// nameBytes is the largest name one part can hold; one byte more and the encoder refuses.
TEST(HandOffMessage, NoPartLargerThanOneMebibyteIsMadeOrTaken) {
  // A name that fills one part exactly is taken; one byte more is not.
  const std::size_t nameBytes = kMaxHandOffBytes - kHandOffHeaderBytes - 4;
  const std::vector<std::string> fits = {std::string(nameBytes, 'a')};
  const auto m = EncodeByteNames(kId, fits);
  ASSERT_TRUE(m);
  ASSERT_EQ(m->size(), 1u);
  EXPECT_EQ(m->front().size(), kMaxHandOffBytes);
  EXPECT_EQ(DecodeBytePart(m->front())->names, fits);

  EXPECT_FALSE(EncodeByteNames(kId, {std::string(nameBytes + 1, 'a')}));
  // The size field at offset 4 and the name length at kHandOffHeaderBytes are rewritten, so the
  // message holds together and is refused only for being over the limit.
  std::vector<std::uint8_t> over = m->front();
  over.push_back('a');
  std::memcpy(over.data() + 4, U32(static_cast<std::uint32_t>(over.size())).data(), 4);
  std::memcpy(over.data() + kHandOffHeaderBytes, U32(static_cast<std::uint32_t>(nameBytes + 1)).data(), 4);
  EXPECT_FALSE(DecodeBytePart(over));
}

// One empty name or one name with a NUL makes the encoder refuse the whole list, as does a lone
// surrogate. A byte that is not UTF-8 is still sent.
TEST(HandOffMessage, NamesThatCouldNotBeTakenAreNotSent) {
  EXPECT_FALSE(EncodeByteNames(kId, {"a", ""}));
  EXPECT_FALSE(EncodeByteNames(kId, {std::string("a\0b", 3)}));
  EXPECT_FALSE(EncodeUtf16Names(kId, {std::u16string(1, u'\xD800')}));
  EXPECT_TRUE(EncodeByteNames(kId, {"\xFF"}));
}

}  // namespace
}  // namespace deskloop
