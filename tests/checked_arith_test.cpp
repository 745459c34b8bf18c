// Overflow- and range-checked arithmetic raises instead of wrapping.
#include <gtest/gtest.h>

#include <climits>

#include "app/checked_arith.h"

namespace deskloop {
namespace {

// Returns the text of the Error that f throws, or an empty string when f throws none, so a call
// that wrongly succeeds fails the comparison; other exception types pass through.
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

TEST(CheckedArith, SumsAndDifferencesThatDoNotFitRaise) {
  EXPECT_EQ(CheckedAdd(INT32_MAX - 1, 1), INT32_MAX);
  EXPECT_EQ(CheckedSub(INT32_MIN + 1, 1), INT32_MIN);
  EXPECT_EQ(MessageOf([] { CheckedAdd(INT32_MAX, 1); }), "Integer overflow");
  EXPECT_EQ(MessageOf([] { CheckedSub(INT32_MIN, 1); }), "Integer overflow");
  // 0 - INT32_MIN is 2^31, one past INT32_MAX.
  EXPECT_EQ(MessageOf([] { CheckedSub(0, INT32_MIN); }), "Integer overflow");
  EXPECT_EQ(MessageOf([] { CheckedAdd<std::int64_t>(INT64_MAX, 1); }), "Integer overflow");
}

TEST(CheckedArith, DivisionTruncatesTowardZero) {
  // -469 / 2 is -234.5; truncating toward zero gives -234, not the floor -235.
  EXPECT_EQ(CheckedDiv(-469, 2), -234);
  EXPECT_EQ(CheckedDiv(469, 2), 234);
  EXPECT_EQ(CheckedDiv(-1, 2), 0);
  // INT32_MIN / -1 is 2^31, which does not fit.
  EXPECT_EQ(MessageOf([] { CheckedDiv(INT32_MIN, -1); }), "Integer overflow");
}

TEST(CheckedArith, ConversionsAreRangeChecked) {
  EXPECT_EQ(RangeChecked<std::int32_t>(std::uint32_t{0x7FFFFFFF}), INT32_MAX);
  // 0x80000000 is 2^31, one above INT32_MAX, while 0x7FFFFFFF just fits.
  EXPECT_EQ(MessageOf([] { RangeChecked<std::int32_t>(std::uint32_t{0x80000000}); }),
            "Range check error");
  EXPECT_EQ(MessageOf([] { RangeChecked<std::uint32_t>(std::int32_t{-1}); }), "Range check error");
  EXPECT_EQ(MessageOf([] { RangeChecked<std::int32_t>(std::int64_t{1} << 31); }),
            "Range check error");
}

TEST(CheckedArith, TruncationCutsTowardZeroWithin64Bits) {
  EXPECT_EQ(TruncToInt64(1749.999L), 1749);
  EXPECT_EQ(TruncToInt64(-0.9L), 0);
  EXPECT_EQ(TruncToInt64(-1706.66L), -1706);
  // 2^62 + 0.5 truncates to exactly 2^62.
  EXPECT_EQ(TruncToInt64(4611686018427387904.5L), 4611686018427387904LL);
  // 1e19 is above INT64_MAX (about 9.22e18), and a NaN has no integer value.
  EXPECT_EQ(MessageOf([] { TruncToInt64(1e19L); }), "Range check error");
  EXPECT_EQ(MessageOf([] { TruncToInt64(__builtin_nanl("")); }), "Range check error");
}

TEST(CheckedArith, ExtendedPrecisionKeepsTheWorkAreaExact) {
  // 984 / (1080 / 1920) is 1749.33...; in double or extended alike the
  // truncation gives 1749, and 1280 * (640 / 480) gives 1706.
  const long double ratio = 1080.0L / 1920.0L;
  EXPECT_EQ(TruncToInt64(984 / ratio), 1749);
  EXPECT_EQ(TruncToInt64((640.0L / 480.0L) * 1280), 1706);
  // long double must be wider than double's 8 bytes for these cases to be computed in extended
  // precision.
  EXPECT_GE(sizeof(long double), 10u);
}

}  // namespace
}  // namespace deskloop
