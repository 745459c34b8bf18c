// The hold of an unseen picture against the program's own play and pause:
// sequences of what the program and the cover do, and what the player is
// told and the program reads.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/shared/unseen_hold.h"

namespace deskloop {
namespace {

// One step: "play", "pause" (the program's), "hold", "release" (the
// cover's); and what was answered (for play and pause, whether the call
// reaches the player; for hold, whether the hold began; for release,
// whether the player plays again).
struct Step {
  std::string what;
  bool told;
};

struct HoldCase {
  std::string name;
  std::vector<Step> steps;
  bool held;
  bool programPaused;
};

void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

class UnseenHoldSequences : public testing::TestWithParam<HoldCase> {};

TEST_P(UnseenHoldSequences, TellThePlayerOnlyWhatTheProgramWouldNotUndo) {
  const HoldCase& c = GetParam();
  UnseenHold hold;
  hold.Reset(true);
  for (const Step& s : c.steps) {
    bool told = false;
    if (s.what == "play") told = hold.ProgramPlay();
    else if (s.what == "pause") told = hold.ProgramPause();
    else if (s.what == "hold") told = hold.Hold();
    else if (s.what == "release") told = hold.Release();
    else FAIL() << s.what;
    EXPECT_EQ(told, s.told) << c.name << ": " << s.what;
  }
  EXPECT_EQ(hold.Held(), c.held) << c.name;
  EXPECT_EQ(hold.ProgramPaused(), c.programPaused) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnseenHoldSequences,
    testing::Values(
        HoldCase{"covered while playing, then uncovered",
                 {{"play", true}, {"hold", true}, {"release", true}}, false, false},
        HoldCase{"a paused item is held, and not played on uncover",
                 {{"hold", true}, {"release", false}}, false, true},
        HoldCase{"play on a held paused item waits for the uncover",
                 {{"hold", true}, {"play", false}, {"release", true}}, false, false},
        HoldCase{"the user's pause while covered is kept on uncover",
                 {{"play", true}, {"hold", true}, {"pause", false}, {"release", false}},
                 false, true},
        HoldCase{"play while covered waits for the uncover",
                 {{"play", true}, {"hold", true}, {"pause", false}, {"play", false},
                  {"release", true}},
                 false, false},
        HoldCase{"a second cover event holds once",
                 {{"play", true}, {"hold", true}, {"hold", false}}, true, false},
        HoldCase{"an uncover without a hold tells nothing",
                 {{"play", true}, {"release", false}}, false, false}),
    [](const testing::TestParamInfo<HoldCase>& i) { return "Case" + std::to_string(i.index); });

TEST(UnseenHold, TheProgramReadsThePlayStateItSet) {
  UnseenHold hold;
  hold.Reset(false);
  EXPECT_EQ(hold.Reported(2), 2);  // not held: the player's own pause
  ASSERT_TRUE(hold.Hold());
  EXPECT_EQ(hold.Reported(2), 3);
  EXPECT_TRUE(hold.Swallows(2));
  EXPECT_FALSE(hold.Swallows(8));  // an end is the item's, held or not
  EXPECT_EQ(hold.Reported(8), 8);
  hold.ProgramPause();
  EXPECT_EQ(hold.Reported(2), 2);
  EXPECT_FALSE(hold.Release());
  EXPECT_FALSE(hold.Swallows(2));
}

TEST(UnseenHold, ANewItemDropsTheOldHold) {
  UnseenHold hold;
  hold.Reset(false);
  ASSERT_TRUE(hold.Hold());
  hold.Reset(false);
  EXPECT_FALSE(hold.Held());
  EXPECT_FALSE(hold.Release());
  EXPECT_TRUE(hold.Hold());
}

}  // namespace
}  // namespace deskloop
