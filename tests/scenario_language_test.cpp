// The scenario language: tokens, malformed lines and misplaced commands.
#include <gtest/gtest.h>

#include "tests/scenario_harness.h"

namespace deskloop::testing {
namespace {

// Backslashes and spaces inside quotes are kept literally; # outside quotes starts a comment, but
// inside quotes it is ordinary text.
TEST(ScenarioTokens, QuotesCommentsAndBackslashes) {
  const auto t = scenario::Tokenize("add \"C:\\my videos\\a.avi\" x # \"not a token\"", 1);
  // Three tokens, because the quoted text after # belongs to the comment and is dropped.
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].text, "add");
  EXPECT_FALSE(t[0].quoted);
  EXPECT_EQ(t[1].text, "C:\\my videos\\a.avi");
  EXPECT_TRUE(t[1].quoted);
  EXPECT_EQ(t[2].text, "x");
  // A line that is only a comment gives no tokens at all.
  EXPECT_EQ(scenario::Tokenize("  # only a comment", 1).size(), 0u);
  const auto q = scenario::Tokenize("wallpaper \"a # b\"", 1);
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[1].text, "a # b");
}

// One row: the scenario text and a substring its stderr must contain.
struct Malformed {
  const char* scenario;
  const char* message;  // what stderr must say
};

class MalformedScenario : public ::testing::TestWithParam<Malformed> {};

// Every malformed or misplaced scenario exits with status 2; find means the message only has to
// appear somewhere in the errors, which are printed on failure.
TEST_P(MalformedScenario, GetsItsLineNumberAndStatusTwo) {
  const Malformed& m = GetParam();
  const ScenarioRun run = RunScenario(m.scenario);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.errors.find(m.message), std::string::npos) << run.errors;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MalformedScenario,
    ::testing::Values(
        Malformed{"start\nbogus 1\n", "line 2: unknown command 'bogus'"},
        Malformed{"start\n\n# note\nadd\n", "line 4: add needs quoted paths"},
        Malformed{"add \"a\n", "line 1: unterminated quoted text"},
        Malformed{"add a.avi\n", "line 1: expected a quoted path, got 'a.avi'"},
        Malformed{"workarea 12x 3\n", "line 1: expected a width, got '12x'"},
        Malformed{"workarea 1 99999999999\n", "line 1: a height out of range"},
        Malformed{"desktopcolor 1FFFFFFFF\n", "line 1: expected a colour in hex"},
        Malformed{"window a - C \"x\" maybe\n", "line 1: expected visible or hidden"},
        Malformed{"workarea 1 2 at 3\n", "line 1: expected a screen y"},
        Malformed{"workarea 1 2 3 4\n", "line 1: unexpected '3'"},
        Malformed{"window a - C \"x\" visible at 1 99999999999\n",
                  "line 1: a screen y out of range"},
        Malformed{"window a - C \"x\" visible at x 1\n", "line 1: expected a screen x, got 'x'"},
        Malformed{"fail volume\n", "line 1: unknown operation 'volume'"},
        Malformed{"during url toggle\n", "line 1: during takes a player command"},
        Malformed{"queue close\n", "line 1: queue takes a player or user command"},
        Malformed{"queue queue play 1\n", "line 1: 'queue' cannot be nested"},
        Malformed{"play 3 4\n", "line 1: unexpected '4'"},
        Malformed{"textheight 0\n", "line 1: a text height out of range"},
        Malformed{"show\"x\"\n", "line 1: a quote inside a word"},
        Malformed{"monitor 0 1024\n", "line 1: a monitor width or off out of range"},
        Malformed{"monitor 1280 1024 at 0 0 main\n", "line 1: unexpected 'main'"},
        Malformed{"monitor off 1280\n", "line 1: unexpected '1280'"},
        Malformed{"monitor 1280\n", "line 1: expected a monitor height"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Lines that parse but come in the wrong order or name missing state: commands before start, a
// second start, a select with no entry, an unknown monitor or window, a reserved or duplicate
// name.
INSTANTIATE_TEST_SUITE_P(
    Misplaced, MalformedScenario,
    ::testing::Values(
        Malformed{"add \"a\"\n", "line 1: a user command needs start first"},
        Malformed{"play 3\n", "line 1: a player command needs start first"},
        Malformed{"start\nstart\n", "line 2: start given twice"},
        Malformed{"start\ntextheight 13\n", "line 2: textheight goes before start"},
        Malformed{"start\nclose\nclear\n", "line 3: a user command: the program has closed"},
        Malformed{"start\nselect 0\n", "line 2: select: no entry 0"},
        Malformed{"monitor off at 5 5\n", "line 1: no monitor at 5 5"},
        Malformed{"monitor 800 600\nstart\nmonitor off\n",
                  "line 3: the last monitor cannot be unplugged"},
        Malformed{"window form - C \"\" visible\n", "line 1: window name 'form' is reserved"},
        Malformed{"window a nowhere C \"\" visible\n", "line 1: no window named 'nowhere'"},
        Malformed{"window a - C \"\" visible\nwindow a - C \"\" visible\n",
                  "line 2: window 'a' exists already"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// The first two lines are valid, but the empty trace shows the whole text is checked before
// anything runs.
TEST(ScenarioRun, AMalformedLineRunsNothing) {
  const ScenarioRun run = RunScenario("start\nadd \"a\"\nplay x\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.trace.empty());
}

TEST(ScenarioRun, QueuedCommandsRunWhenTheProgramNextDispatches) {
  // The queued end of the media runs inside the placement of the player,
  // before the resize handler has returned.
  const ScenarioRun inside = RunScenario(
      "start\nadd \"A\" \"B\"\nmark go\nqueue play 8\nmark queued\nresize 400 300\n");
  // Fails with the stderr text so a refused scenario explains itself.
  ASSERT_EQ(inside.status, 0) << inside.errors;
  // The queued end runs after resize has written its rects line and before the resize returns, so
  // itemindex 1 comes last.
  EXPECT_EQ(After(inside.trace, "mark go"),
            (std::vector<std::string>{"mark queued", "rects 0 20 400 270", "itemindex 1"}));
  // Without a placement, the loop dispatches it after the next command.
  const ScenarioRun after =
      RunScenario("start\nadd \"A\" \"B\"\nmark go\nqueue play 8\nmark later\ntoggle\n");
  // The toggle writes nothing here, since nothing has opened yet, so only the queued end's
  // itemindex follows the marker.
  EXPECT_EQ(After(after.trace, "mark go"),
            (std::vector<std::string>{"mark later", "itemindex 1"}));
}

}  // namespace
}  // namespace deskloop::testing
