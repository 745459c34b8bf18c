// The hand-off message: what a later start sends round-trips, and anything
// malformed from another process is refused whole.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/shared/hand_off_message.h"

namespace deskloop {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<std::uint8_t> U32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

std::vector<std::uint8_t> Cat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(HandOffMessage, NamesRoundTripInBothEncodings) {
  const std::vector<std::string> utf8 = {"/v/a.mp4", "/ビデオ/夏 休み.mkv", "/😀"};
  const auto m8 = EncodeUtf8Names(utf8);
  ASSERT_TRUE(m8);
  EXPECT_EQ(DecodeUtf8Names(*m8), utf8);

  const std::vector<std::u16string> utf16 = {u"C:\\v\\a.avi", u"Z:\\メディア\\動画.avi", u"C:\\😀"};
  const auto m16 = EncodeUtf16Names(utf16);
  ASSERT_TRUE(m16);
  EXPECT_EQ(DecodeUtf16Names(*m16), utf16);

  const auto none = EncodeUtf8Names({});
  ASSERT_TRUE(none);
  EXPECT_EQ(DecodeUtf8Names(*none), std::vector<std::string>{});
}

TEST(HandOffMessage, TheLayoutIsTagCountAndLengthPrefixedNames) {
  const auto m = EncodeUtf16Names({u"ab"});
  ASSERT_TRUE(m);
  EXPECT_EQ(*m, Cat({Bytes("DLH1"), U32(1), U32(2), {'a', 0, 'b', 0}}));
}

struct Malformed {
  const char* name;
  std::vector<std::uint8_t> message;
};

class RefusedUtf8 : public ::testing::TestWithParam<Malformed> {};

TEST_P(RefusedUtf8, IsRefusedWhole) {
  EXPECT_FALSE(DecodeUtf8Names(GetParam().message)) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    HandOffMessage, RefusedUtf8,
    ::testing::Values(
        Malformed{"Empty", {}},
        Malformed{"TagOnly", Bytes("DLH1")},
        Malformed{"WrongTag", Cat({Bytes("DLH2"), U32(0)})},
        Malformed{"CountBeyondTheNames", Cat({Bytes("DLH1"), U32(2), U32(1), Bytes("a")})},
        Malformed{"HugeCount", Cat({Bytes("DLH1"), U32(0xFFFFFFFF), U32(1), Bytes("a")})},
        Malformed{"NameCutShort", Cat({Bytes("DLH1"), U32(1), U32(5), Bytes("abc")})},
        Malformed{"LengthCutShort", Cat({Bytes("DLH1"), U32(1), {3, 0}})},
        Malformed{"HugeLength", Cat({Bytes("DLH1"), U32(1), U32(0xFFFFFFFF), Bytes("abc")})},
        Malformed{"BytesLeftOver", Cat({Bytes("DLH1"), U32(1), U32(1), Bytes("ab")})},
        Malformed{"EmptyName", Cat({Bytes("DLH1"), U32(1), U32(0)})},
        Malformed{"EmbeddedNul", Cat({Bytes("DLH1"), U32(1), U32(3), {'a', 0, 'b'}})},
        Malformed{"LoneContinuation", Cat({Bytes("DLH1"), U32(1), U32(1), {0x80}})},
        Malformed{"CutSequence", Cat({Bytes("DLH1"), U32(1), U32(2), {0xE3, 0x81}})},
        Malformed{"Overlong", Cat({Bytes("DLH1"), U32(1), U32(2), {0xC0, 0xAF}})},
        Malformed{"Surrogate", Cat({Bytes("DLH1"), U32(1), U32(3), {0xED, 0xA0, 0x80}})},
        Malformed{"BeyondUnicode", Cat({Bytes("DLH1"), U32(1), U32(4), {0xF4, 0x90, 0x80, 0x80}})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HandOffMessage, Utf16WithBrokenSurrogatesOrOddBytesIsRefused) {
  EXPECT_FALSE(DecodeUtf16Names(Cat({Bytes("DLH1"), U32(1), U32(1), {0x00, 0xD8}})));
  EXPECT_FALSE(DecodeUtf16Names(Cat({Bytes("DLH1"), U32(1), U32(1), {0x00, 0xDC}})));
  EXPECT_FALSE(
      DecodeUtf16Names(Cat({Bytes("DLH1"), U32(1), U32(2), {0x00, 0xD8, 'a', 0}})));
  EXPECT_FALSE(DecodeUtf16Names(Cat({Bytes("DLH1"), U32(1), U32(1), {'a', 0}, {0}})));
  EXPECT_FALSE(DecodeUtf16Names(Cat({Bytes("DLH1"), U32(1), U32(2), {'a', 0, 0, 0}})));
  EXPECT_TRUE(DecodeUtf16Names(Cat({Bytes("DLH1"), U32(1), U32(2), {0x3D, 0xD8, 0x00, 0xDE}})));
}

TEST(HandOffMessage, NothingLargerThanOneMebibyteIsMadeOrTaken) {
  // Exactly the limit is taken; one byte more is not.
  const std::size_t nameBytes = kMaxHandOffBytes - 8 - 4;
  const std::vector<std::string> fits = {std::string(nameBytes, 'a')};
  const auto m = EncodeUtf8Names(fits);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->size(), kMaxHandOffBytes);
  EXPECT_EQ(DecodeUtf8Names(*m), fits);

  EXPECT_FALSE(EncodeUtf8Names({std::string(nameBytes + 1, 'a')}));
  std::vector<std::uint8_t> over = *m;
  over.push_back('a');
  std::memcpy(over.data() + 8, U32(static_cast<std::uint32_t>(nameBytes + 1)).data(), 4);
  EXPECT_FALSE(DecodeUtf8Names(over));
}

TEST(HandOffMessage, NamesThatCouldNotBeTakenAreNotSent) {
  EXPECT_FALSE(EncodeUtf8Names({"a", ""}));
  EXPECT_FALSE(EncodeUtf8Names({std::string("a\0b", 3)}));
  EXPECT_FALSE(EncodeUtf8Names({"\xFF"}));
  EXPECT_FALSE(EncodeUtf16Names({std::u16string(1, u'\xD800')}));
}

}  // namespace
}  // namespace deskloop
